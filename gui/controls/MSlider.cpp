#include "MSlider.h"

MSlider::MSlider (const juce::String& componentName)
    : juce::Slider (componentName)
{
}

void MSlider::setHitRectangle (float x, float y, float w, float h)
{
    hitShape = 1;
    hitRectX = x;
    hitRectY = y;
    hitRectW = w;
    hitRectH = h;
}

bool MSlider::hitTest (int x, int y)
{
    if (hitShape != 1)
        return true;

    const float w = (float) getWidth(), h = (float) getHeight();
    const float left = w * hitRectX, top = h * hitRectY;
    return left <= (float) x && (float) x < left + w * hitRectW
        && top <= (float) y && (float) y < top + h * hitRectH;
}

void MSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
}
