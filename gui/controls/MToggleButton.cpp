#include "MToggleButton.h"

MToggleButton::MToggleButton (const juce::String& componentName)
    : juce::ToggleButton (componentName)
{
}

void MToggleButton::setHitRectangle (float x, float y, float w, float h)
{
    hitX = x;
    hitY = y;
    hitW = w;
    hitH = h;
}

bool MToggleButton::hitTest (int x, int y)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float left = w * hitX, top = h * hitY;
    return left <= (float) x && (float) x < left + w * hitW
        && top <= (float) y && (float) y < top + h * hitH;
}

void MToggleButton::paint (juce::Graphics& g)
{
    juce::ToggleButton::paint (g);
}
