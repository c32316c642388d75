/*
 * Adds an optional clickable rectangle to juce::Slider and leaves the drawing to it.
 */
#include "MSlider.h"

#include "HitRectangle.h"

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
    // The default rectangle starts at the far corner, but is unread until hitShape is 1.
    return hitShape != 1 || isInsideFractionalRectangle (*this, x, y, hitRectX, hitRectY, hitRectW, hitRectH);
}

void MSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
}
