#include "PluginProcessor.h"

// The processor's editor is built in the GUI layer, so the processor never includes upward.
// Until the image-based editor lands, the host gets the framework's generic editor.
juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
