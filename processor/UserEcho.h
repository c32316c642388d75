#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

#include "K_614.h"
#include "SwitchFade.h"
#include "stk/StkContext.h"

/**
    The tape echo under DLY SW, with its send.

    The echo hears the block through its send; what the send holds back passes dry. So the dry
    signal moves smoothly between its level with and without the echo, and the echo's tails ring
    out after DLY SW goes off. Once they have died away the echo stops, and starts again from
    silent lines when DLY SW comes back.

    Threads: construction and prepare() run in preparation (they allocate); process() runs on the
    audio thread and never allocates within the prepared block size. The echo's settings
    (getEcho()) may be set from the block start, as the processor's pending settings are.
*/
class UserEcho
{
public:
    /** lineSeconds: the longest echo time the line must hold; offsetSeconds: the longest offset. */
    UserEcho (StkContext& context, float lineSeconds, double offsetSeconds);

    /** Prepares the echo with its fixed settings and sizes the send's copy. */
    void prepare (const juce::dsp::ProcessSpec& spec);
    /** Starts the send as DLY SW stands, with no fade (the end of preparation). */
    void start (bool delayOn) noexcept;

    /** Runs the echo on the block in place, its send heading for DLY SW's state. */
    void process (juce::AudioBuffer<double>& work, bool delayOn);

    K_614& getEcho() noexcept { return *echo; }
    const K_614& getEcho() const noexcept { return *echo; }
    /** True while the echo runs: DLY SW is on or its tails still ring. */
    bool isRunning() const noexcept { return running; }

private:
    void processThroughSend (juce::AudioBuffer<double>& work);
    /** Counts how long the tail has stayed below the floor; stops the echo after long enough. */
    void watchTail (int numSamples);

    std::unique_ptr<K_614> echo;
    SwitchFade send;
    juce::AudioBuffer<double> sent;
    double sampleRate = 44100.0;
    bool running = false; // it runs while DLY SW is on or its tails ring
    int quietSamples = 0; // how long its ringing tail has been below the floor

    JUCE_DECLARE_NON_COPYABLE (UserEcho)
};
