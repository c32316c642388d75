// Writes a PNG of the real editor in each named state: k507_snapshot OUTDIR.
//
// The editor is built from the plug-in's own code on the display the tool finds (a virtual one
// under xvfb-run). A fresh private preset folder is used, so every run starts from the same
// Default preset and nothing touches the user's own presets.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

#include "OpenMenus.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ProcessWideFlags.h"
#include "SharedDocumentsFolder.h"
#include "SnapshotStates.h"

#include <X11/Xlib.h> // last: its macros clash with names in the headers above

namespace
{
    // A bare X server has no window manager, so some atoms JUCE asks about do not exist; the
    // default handler would end the process on the first such reply.
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
    }

    bool picture (const snapshot::State& state, const juce::File& outDir)
    {
        colourBlindEnabled.store (0.0f);
        PluginProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        if (state.beforeOpen)
            state.beforeOpen (processor);

        std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditorIfNeeded());
        auto* editor = dynamic_cast<PluginEditor*> (base.get());
        if (editor == nullptr)
            return false;

        editor->setVisible (true);
        editor->addToDesktop (0);
        snapshot::settle (*editor);
        if (state.afterOpen)
        {
            state.afterOpen (*editor);
            snapshot::settle (*editor);
        }

        const auto image = snapshot::pictureWithOpenWindows (*editor, state.scale);
        const auto file = outDir.getChildFile (juce::String (state.name) + ".png");
        const bool ok = image.isValid() && writePng (image, file);
        std::printf ("%s %s (%d x %d)\n", ok ? "wrote" : "FAILED", file.getFullPathName().toRawUTF8(),
                     image.getWidth(), image.getHeight());

        snapshot::closeMenus();
        editor->removeFromDesktop();
        base.reset();
        processor.releaseResources();
        return ok;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: k507_snapshot OUTDIR\n");
        return 2;
    }

    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! outDir.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", outDir.getFullPathName().toRawUTF8());
        return 1;
    }

    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        XSetErrorHandler (ignoreXError);

        const juce::TemporaryFile documents;
        documents.getFile().createDirectory();
        setSharedDocumentsFolderOverride (documents.getFile());

        for (const auto& state : snapshot::states())
            failures += picture (state, outDir) ? 0 : 1;

        setSharedDocumentsFolderOverride ({});
        documents.getFile().deleteRecursively();
    }
    return failures == 0 ? 0 : 1;
}
