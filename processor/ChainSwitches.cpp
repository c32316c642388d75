#include "ChainSwitches.h"

namespace
{
    // A wow-and-flutter unit that comes in runs unheard this long first, so its delay line holds
    // the signal it now gets (its longest delay is a few ms).
    constexpr double wowWarmUpSeconds = 0.01;

    // A stage coming back runs unheard this long first, so its filters (and the tape block's
    // delays and detectors) have settled on the signal it now gets.
    constexpr double stageWarmUpSeconds = 0.03;
    constexpr double tapeWarmUpSeconds = 0.03;
}

void ChainSwitches::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    for (auto& fade : fades)
        fade.prepare (sampleRate, maximumBlockSize);
    for (auto& copy : scratch)
        copy.setSize (numChannels, juce::jmax (1, maximumBlockSize), false, true, false);
    settled = false;
}

double ChainSwitches::holdSeconds (Switch which) noexcept
{
    switch (which)
    {
        case earlyShelves:
        case lateShelves:
        case lowShelf:
        case highShelf:
        case lofi:
        case biasHigh:
        case biasLow: return stageWarmUpSeconds;
        case fastWow: return wowWarmUpSeconds;
        case tape: return tapeWarmUpSeconds;
        case bypass:
        case polarity:
        case formulaTrim:
        case numSwitches: break;
    }
    return 0.0;
}

juce::AudioBuffer<double>& ChainSwitches::scratchFor (Switch which) noexcept
{
    switch (which)
    {
        case tape: return scratch[0];
        case lowShelf:
        case highShelf: return scratch[2];
        default: return scratch[1];
    }
}

void ChainSwitches::beginBlock (const Targets& targets, int numSamples) noexcept
{
    for (size_t k = 0; k < fades.size(); ++k)
    {
        auto& fade = fades[k];
        const bool on = targets[k];
        const auto which = (Switch) k;
        const double hold = holdSeconds (which);
        if (! settled)
            fade.jumpTo (on);
        else if (on != fade.target()) // a fade already heading there needs no new target
        {
            if (hold > 0.0 && (on || holdsBothWays (which)))
                fade.setTargetAfterHold (on, hold);
            else
                fade.setTarget (on);
        }
        fade.beginBlock (numSamples);
    }
    settled = true;
}

void ChainSwitches::endBlock() noexcept
{
    for (auto& fade : fades)
        fade.endBlock();
}
