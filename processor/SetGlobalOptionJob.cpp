/*
 * Carries one option write to a pool thread: the constructor takes the ticket as the job is
 * created, and runJob later hands it over with a callback that polls shouldExit.
 */
#include "SetGlobalOptionJob.h"

#include "PluginProcessor.h"
#include "PresetStore.h"

SetGlobalOptionJob::SetGlobalOptionJob (PluginProcessor* p, juce::var v, juce::String optionId, juce::String optionSection)
    : juce::ThreadPoolJob ("SetGlobalOptionJob"),
      processor (p),
      value (std::move (v)),
      id (std::move (optionId)),
      section (std::move (optionSection)),
      ticket (PresetStore::takeOptionTicket())
{
}

juce::ThreadPoolJob::JobStatus SetGlobalOptionJob::runJob()
{
    if (processor != nullptr)
        processor->setGlobalOption (value, id, section, ticket, [this] { return shouldExit(); });

    // Returned after an early stop too, so the pool does not run the job again.
    return jobHasFinished;
}
