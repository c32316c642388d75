#include "DualDrive.h"

DualDrive::DualDrive (StkContext& contextToUse)
    : context (contextToUse),
      stage1 (std::make_unique<K_652> (contextToUse)),
      stage2 (std::make_unique<K_652> (contextToUse))
{
}

void DualDrive::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto* stage : { stage1.get(), stage2.get() })
    {
        stage->prepare (spec);
        stage->setMode (0);
        stage->setDCBlockFrequency (dcFrequency);
        stage->setDrive (0.0f);
    }
}

void DualDrive::setDrive (float x) noexcept
{
    stage1->setDrive (juce::jmin (x, 1.0f));
    stage2->setDrive (x > 1.0f ? x - 1.0f : 0.0f);
}

void DualDrive::process (juce::AudioBuffer<double>& buffer) noexcept
{
    // Stage 2 sees each sample after stage 1 and neither stage's state depends on the other, so
    // running the stages block after block gives the same samples as alternating per sample.
    stage1->process (buffer);
    stage2->process (buffer);
}
