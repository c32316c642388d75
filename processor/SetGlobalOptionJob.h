#pragma once

#include <juce_core/juce_core.h>

class PluginProcessor;

/**
    Writes one global option into every preset file, on a worker of the processor's thread pool,
    so the caller (the options menu, a panel, the message-thread timer that forwards Hiss Dim)
    never waits for file work.

    The job takes its ticket when it is created, so writes of one option end with the value that
    was queued last, whichever worker runs first. Between files it asks whether the pool wants it
    to stop (the processor is being destroyed); a file is never left half-written.

    Create with new on the message thread and hand it to the pool with deletion on completion
    (PluginProcessor::queueGlobalOption does this). Never from the audio thread: it allocates.
*/
class SetGlobalOptionJob : public juce::ThreadPoolJob
{
public:
    SetGlobalOptionJob (PluginProcessor* processor, juce::var value, juce::String id, juce::String section);

    /** Calls PluginProcessor::setGlobalOption once; does nothing for a null processor. */
    JobStatus runJob() override;

private:
    PluginProcessor* processor;
    juce::var value;
    juce::String id, section;
    juce::uint64 ticket;

    JUCE_DECLARE_NON_COPYABLE (SetGlobalOptionJob)
};
