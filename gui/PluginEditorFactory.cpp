#include "PluginEditor.h"
#include "PluginProcessor.h"

// The processor's editor is built in the GUI layer, so the processor never includes upward.
juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new PluginEditor (*this);
}
