#include "CrossFeedFilterStage.h"

#include "Decibels.h"

CrossFeedFilterStage::CrossFeedFilterStage (StkContext& context)
    : shaper (std::make_unique<K_652> (context))
{
}

void CrossFeedFilterStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = (int) spec.numChannels;

    svf.reset();
    svf.prepare (spec);
    svf.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    svf.setCutoffFrequency (cutoffHz);

    highPass.prepare (spec);
    highPass.setQ (0.707, 0.707);
    highPass.setGain (1.0, 1.0);
    highPass.setFrequency ((float) cutoffHz, (float) cutoffHz);

    shaper->prepare (spec);
    shaper->setDrive ((float) restingDrive);
    shaper->setMode (0); // cubic

    copy.prepare (numChannels, (int) spec.maximumBlockSize);
}

void CrossFeedFilterStage::setShaping (double drive, double newLevelDb)
{
    shaper->setDrive ((float) drive);
    levelDb.store (newLevelDb);
}

void CrossFeedFilterStage::process (juce::AudioBuffer<double>& work, float mode)
{
    auto& crossed = copy.copyOf (work);

    if (numChannels <= 1 || work.getNumChannels() < 2)
        return;

    // The stage cross-feeds a stereo pair; further channels (none on our buses) take no part.
    const int pairChannels = juce::jmin (2, crossed.getNumChannels(), work.getNumChannels());
    const int numSamples = crossed.getNumSamples();

    // The saturator keeps its state per channel, so a channel at a time over the block gives what
    // alternating the channels sample by sample gives; it picks its drive up once for the block.
    shaper->process (crossed);

    if (mode == 1.0f || mode == 2.0f || mode == 3.0f || mode == 4.0f)
    {
        highPass.process (crossed);
    }
    else if (mode == 5.0f)
    {
        juce::dsp::AudioBlock<double> block (crossed);
        svf.process (juce::dsp::ProcessContextReplacing<double> (block));
    }

    // The level mostly stays put: its power of ten is taken again only when it moved.
    crossed.applyGain (levelGain.of (getLevelDb()));

    // Each channel receives the other one's processed copy.
    for (int c = 0; c < pairChannels; ++c)
        work.addFrom (1 - c, 0, crossed, c, 0, numSamples);
}
