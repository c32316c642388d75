#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The slider of every knob, fader and multi-position switch, drawn by a LAFs::SliderLAF. It can
    take clicks only inside a hit rectangle given as fractions of its size.
*/
class MSlider : public juce::Slider
{
public:
    MSlider() = default;
    /** Constructs the slider and names it (controls bound to a parameter carry its id). */
    explicit MSlider (const juce::String& componentName);

    /** Takes clicks only inside (x, y, w, h), fractions of the slider's size (hitShape 1). */
    void setHitRectangle (float x, float y, float w, float h);

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    /** 1 takes clicks inside the hit rectangle only; any other value everywhere. */
    int hitShape = 0;
    float hitRectX = 1.0f, hitRectY = 1.0f, hitRectW = 1.0f, hitRectH = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MSlider)
};
