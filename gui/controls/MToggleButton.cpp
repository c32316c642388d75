/*
 * Limits a juce::ToggleButton's clicks to a stored rectangle.
 */
#include "MToggleButton.h"

#include "HitRectangle.h"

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
    // In a button 100 wide, hitX 0.5 and hitW 0.5 accept x from 50 to 99.
    return isInsideFractionalRectangle (*this, x, y, hitX, hitY, hitW, hitH);
}

void MToggleButton::paint (juce::Graphics& g)
{
    juce::ToggleButton::paint (g);
}
