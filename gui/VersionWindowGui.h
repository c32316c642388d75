#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

/**
    The About card: the product's name and version, the build date, the host format and the
    system, the logo, and a link to the maker's site. The editor shows it centred over a blurred
    picture of the window (PluginEditor::showAboutOverlay); a click outside the link closes it.

    The link's address and text are build settings of the plug-in's identity (K507_ABOUT_LINK_URL,
    K507_ABOUT_LINK_TEXT). Message thread only.
*/
class VersionWindowGui : public juce::Component
{
public:
    explicit VersionWindowGui (PluginProcessor* p);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The lines of text the card shows. */
    juce::String aboutText() const;

    /** The build date in the compiler's form ("Mar  4 2026") and its year (last four characters;
        the whole text when it has fewer than five). */
    static juce::String yearOf (const juce::String& buildDate);

    juce::HyperlinkButton hyperlink;
    juce::String versionText { "1.2.4" };
    juce::String buildDateText { __DATE__ };
    juce::String yearText { yearOf (buildDateText) };
    /** The About card is wanted (1) or not (0); aboutApplied is what the editor's children last
        took (-1 makes the editor's first tick apply it). */
    int aboutShown = 0;
    int aboutApplied = -1;
    int initialWidth = 500, initialHeight = 250;
    PluginProcessor* processor = nullptr;
    juce::Image logo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionWindowGui)
};
