#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ButtonLAF.h"
#include "MSlider.h"
#include "MToggleButton.h"
#include "PluginProcessor.h"
#include "SliderLAF.h"

/**
    The machine's front panel between the tape FX panel and the lower bar (art 1568 x 510, logical
    784 x 255).

    Placeholder until the panel itself lands: it draws its background art and carries the public
    members the editor and the container use (their names and types are the contract).
*/
class MainGUI : public juce::Component
{
public:
    explicit MainGUI (PluginProcessor& p);
    ~MainGUI() override;

    void paint (juce::Graphics& g) override;

    juce::Image backgroundImage;
    /** VU faces drawn while bypassed (by VU theme), and the classic faces (null when modern). */
    juce::Image vuOffImage, vuClassicImage;
    PluginProcessor& processor;

    LAFs::ButtonLAF linkLook { 33, false, false };
    juce::ToggleButton linkButton { "kx_k507_link_btn" };
    LAFs::ButtonLAF lowShelfLook { 2, false, false };
    MToggleButton lowShelfButton { "kx_k507_lsactv_btn" };
    LAFs::SliderLAF lowShelfGainLook { 10, 0 };
    MSlider lowShelfGainSlider { "kx_k507_lsgain_sldr" };
    LAFs::ButtonLAF highShelfLook { 2, false, false };
    MToggleButton highShelfButton { "kx_k507_hsactv_btn" };
    LAFs::SliderLAF highShelfGainLook { 11, 0 };
    MSlider highShelfGainSlider { "kx_k507_hsgain_sldr" };
    LAFs::ButtonLAF lowBiasLook { 2, false, false };
    MToggleButton lowBiasButton { "kx_k507_lowbiasactv_btn" };
    LAFs::SliderLAF lowBiasRangeLook { 10, 0 };
    MSlider lowBiasSlider { "kx_k507_lowbias_sldr" };
    LAFs::ButtonLAF highBiasLook { 2, false, false };
    MToggleButton highBiasButton { "kx_k507_highbiasactv_btn" };
    LAFs::SliderLAF highBiasRangeLook { 11, 0 };
    MSlider highBiasSlider { "kx_k507_highbias_sldr" };
    LAFs::SliderLAF tapeModeLook { 18, 1 };
    MSlider tapeModeSlider { "kx_k507_tapemode_sldr" };
    LAFs::SliderLAF tapeSpeedLook { 19, 1 };
    MSlider tapeSpeedSlider { "kx_k507_tapeips_sldr" };
    /** On = classic VU theme, off = modern; never shown. */
    MToggleButton meterThemeButton;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> tapeModeAttachment, tapeSpeedAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainGUI)
};
