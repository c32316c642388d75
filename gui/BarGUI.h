#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ButtonLAF.h"
#include "MSlider.h"
#include "MToggleButton.h"
#include "PluginProcessor.h"
#include "SliderLAF.h"

/**
    The lower bar: lo-fi, modulation and tape-echo sections (art 1568 x 354, logical 784 x 177).

    Placeholder until the bar itself lands: it draws its background art and carries the public
    members the editor and the container use (their names and types are the contract).
*/
class BarGUI : public juce::Component
{
public:
    explicit BarGUI (PluginProcessor& p);
    ~BarGUI() override = default;

    void paint (juce::Graphics& g) override;

    PluginProcessor& processor;
    juce::Image background;

    LAFs::ButtonLAF lofiLook { 3, false, false };
    MToggleButton lofiSwitch { "kx_k507_lofi_btn" };
    LAFs::SliderLAF lofiRangeLook { 23, 0 };
    MSlider lofiRangeKnob { "kx_k507_lofirange_sldr" };
    LAFs::ButtonLAF modulationLook { 3, false, false };
    MToggleButton modulationSwitch { "kx_k507_wfactv_btn" };
    LAFs::SliderLAF flutterLook { 24, 0 };
    MSlider flutterKnob { "kx_k507_flutterperc_sldr" };
    LAFs::SliderLAF wowLook { 24, 0 };
    MSlider wowKnob { "kx_k507_wowperc_sldr" };
    LAFs::ButtonLAF dlyLook { 3, false, false };
    MToggleButton dlySwitch { "kx_k507_deciactv_btn" };
    LAFs::SliderLAF dlyIpsLook { 14, 1 };
    MSlider dlyIpsKnob { "kx_k507_decirate_sldr" };
    LAFs::SliderLAF dlyFbLook { 25, 0 };
    MSlider dlyFbKnob { "kx_k507_decifb_sldr" };
    LAFs::SliderLAF dlyOffsetLook { 25, 0 };
    MSlider dlyOffsetKnob { "kx_k507_decioffset_sldr" };
    LAFs::SliderLAF dlyBlendLook { 26, 0 };
    MSlider dlyBlendKnob { "kx_k507_deciblend_sldr" };
    LAFs::SliderLAF dlyLpLook { 9, 0 };
    MSlider dlyLpKnob { "kx_k507_decilp_sldr" };
    LAFs::SliderLAF dlyHpLook { 9, 0 };
    MSlider dlyHpKnob { "kx_k507_decihp_sldr" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarGUI)
};
