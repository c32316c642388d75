#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "PluginProcessor.h"

/**
    The preset bar at the top of the editor (art 450 x 38).

    Placeholder until the bar itself lands: it shows the current preset's name and carries the
    public members the editor uses (their names and types are the contract).
*/
class PresetManagerGui : public juce::Component
{
public:
    explicit PresetManagerGui (PluginProcessor& p);
    ~PresetManagerGui() override = default;

    void paint (juce::Graphics& g) override;

    /** Clears the modified marker ("kx_k507_reddotstate" = 0, modifiedPending = false). */
    void clearModifiedMarker();

    /** 1 after a load or an overwrite-save; the editor's timer reads and clears it. */
    int presetLoaded = 0;
    PluginProcessor* processor = nullptr;
    float baseWidth = 225.0f, baseHeight = 19.0f;
    float artWidth = 450.0f, artHeight = 38.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerGui)
};
