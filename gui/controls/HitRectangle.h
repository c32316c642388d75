#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whether (x, y) lies in the rectangle (fx, fy, fw, fh) given as fractions of component's size:
    left and top edges inside, right and bottom edges outside. */
inline bool isInsideFractionalRectangle (const juce::Component& component, int x, int y, float fx, float fy, float fw, float fh)
{
    const float w = (float) component.getWidth(), h = (float) component.getHeight();
    const float left = w * fx, top = h * fy;
    return left <= (float) x && (float) x < left + w * fw
        && top <= (float) y && (float) y < top + h * fh;
}
