#include "DocumentOpener.h"

#if JUCE_LINUX || JUCE_BSD
#include <unistd.h>
#endif

namespace documentopener
{
    namespace
    {
        juce::CriticalSection overrideLock;

        Opener& openerOverride()
        {
            static Opener opener;
            return opener;
        }

        juce::String& programOverride()
        {
            static juce::String program;
            return program;
        }

        juce::String openerProgram()
        {
            const juce::ScopedLock sl (overrideLock);
            return programOverride().isNotEmpty() ? programOverride() : juce::String ("xdg-open");
        }

#if JUCE_LINUX || JUCE_BSD
        bool isExecutableFile (const juce::File& file)
        {
            return file.existsAsFile() && access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
        }

        /** Watches started openers on the message thread: reaps each child when it ends and reports
        an early failure. Deleted with JUCE's shutdown, before the message manager goes. */
        class ChildWatcher : private juce::Timer,
                             private juce::DeletedAtShutdown
        {
        public:
            ~ChildWatcher() override
            {
                stopTimer();
                clearSingletonInstance();
            }

            void watch (std::unique_ptr<juce::ChildProcess> child, FailureCallback onFailure)
            {
                children.push_back ({ std::move (child), std::move (onFailure), 0 });
                if (! isTimerRunning())
                    startTimer (pollIntervalMs);
            }

            JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ChildWatcher)

        private:
            // xdg-open hands the document over and ends at once on most desktops, but its generic
            // fallback waits for the viewer: only an exit within this many polls counts as a failure
            // to open, a later one is the viewer closing.
            static constexpr int pollIntervalMs = 250;
            static constexpr int failureWindowPolls = 80;

            struct Watched
            {
                std::unique_ptr<juce::ChildProcess> child;
                FailureCallback onFailure;
                int polls;
            };

            void timerCallback() override
            {
                for (auto it = children.begin(); it != children.end();)
                {
                    ++it->polls;
                    if (it->child->isRunning())
                    {
                        ++it;
                        continue;
                    }

                    // Read at once: JUCE only knows the exit code from the wait that reaped the child.
                    const auto exitCode = it->child->getExitCode();
                    auto onFailure = std::move (it->onFailure);
                    const bool early = it->polls <= failureWindowPolls;
                    it = children.erase (it);

                    if (exitCode != 0 && early && onFailure != nullptr)
                        onFailure();
                }

                if (children.empty())
                    stopTimer();
            }

            std::vector<Watched> children;
        };

        JUCE_IMPLEMENT_SINGLETON (ChildWatcher)

        bool openWithSystem (const juce::File& document, FailureCallback onFailure)
        {
            const auto arguments = openerArguments (document);
            if (! isProgramAvailable (arguments[0]))
                return false;

            auto child = std::make_unique<juce::ChildProcess>();
            // No output wanted: an unread pipe could stall a chatty viewer.
            if (! child->start (arguments, 0))
                return false;

            ChildWatcher::getInstance()->watch (std::move (child), std::move (onFailure));
            return true;
        }
#else
        bool openWithSystem (const juce::File& document, FailureCallback)
        {
            return document.startAsProcess();
        }
#endif
    }

    bool openDocument (const juce::File& document, FailureCallback onFailure)
    {
        if (document == juce::File() || ! document.existsAsFile())
            return false;

        Opener opener;
        {
            const juce::ScopedLock sl (overrideLock);
            opener = openerOverride();
        }

        if (opener != nullptr)
            return opener (document, std::move (onFailure));

        return openWithSystem (document, std::move (onFailure));
    }

    void setDocumentOpenerOverride (Opener opener)
    {
        const juce::ScopedLock sl (overrideLock);
        openerOverride() = std::move (opener);
    }

    void setDocumentOpenerProgramOverride (const juce::String& program)
    {
        const juce::ScopedLock sl (overrideLock);
        programOverride() = program;
    }

    juce::StringArray openerArguments (const juce::File& document)
    {
        // An absolute path never begins with "-", so the opener can never read it as an option.
        return { openerProgram(), document.getFullPathName() };
    }

    bool isProgramAvailable (const juce::String& program)
    {
#if JUCE_LINUX || JUCE_BSD
        if (program.isEmpty())
            return false;

        if (program.containsChar ('/'))
            return isExecutableFile (juce::File::getCurrentWorkingDirectory().getChildFile (program));

        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
            if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder)
                && isExecutableFile (juce::File (folder).getChildFile (program)))
                return true;

        return false;
#else
        return program.isNotEmpty();
#endif
    }
}
