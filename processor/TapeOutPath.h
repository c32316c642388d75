#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

#include "LatencyBuffer.h"
#include "SwitchFade.h"

/**
    The way round the tape block. While the tape block is out, the signal takes the delay the
    tape block would have given it (its wow and flutter) while the processor reports that latency,
    so the latency holds in every switch state. The delay hears every block, so it never replays
    stale audio when the tape block goes out; while the tape block is wholly in, nothing reads the
    delay's output.

    Threads: prepare() runs in preparation (it allocates); process() on the audio thread, never
    allocating within the prepared block size.
*/
class TapeOutPath
{
public:
    TapeOutPath();

    void prepare (const juce::dsp::ProcessSpec& spec, float delaySeconds);

    /** Runs the tape block (a callable taking the block) on the block in place as the tape
        switch stands, crossfading to the way round it; delayed: the way round takes the delay. */
    template <typename TapeBlock>
    void process (juce::AudioBuffer<double>& work, const SwitchFade& tape, bool delayed, TapeBlock&& tapeBlock)
    {
        if (tape.isOn())
        {
            delay->push (work);
            tapeBlock (work);
            return;
        }

        round.makeCopyOf (work, true);
        delay->process (round);
        if (tape.isOff())
        {
            if (delayed)
                work.makeCopyOf (round, true);
            return;
        }

        if (! delayed)
            round.makeCopyOf (work, true);
        tapeBlock (work);
        tape.mix (round, work);
        work.makeCopyOf (round, true);
    }

private:
    std::unique_ptr<LatencyBuffer> delay;
    juce::AudioBuffer<double> round; // the block the way round

    JUCE_DECLARE_NON_COPYABLE (TapeOutPath)
};
