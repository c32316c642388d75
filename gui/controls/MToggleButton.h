#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A toggle button that takes clicks only inside a hit rectangle given as fractions of its size
    (the whole button unless set), so that a switch can share its art with a neighbour.
*/
class MToggleButton : public juce::ToggleButton
{
public:
    MToggleButton() = default;
    explicit MToggleButton (const juce::String& componentName);

    /** Takes clicks only inside (x, y, w, h), fractions of the button's size. */
    void setHitRectangle (float x, float y, float w, float h);

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    float hitX = 0.0f, hitY = 0.0f, hitW = 1.0f, hitH = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MToggleButton)
};
