#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorLayout.h"

class MSlider;
namespace LAFs
{
    class ButtonLAF;
    class SliderLAF;
}

/**
    Placement from the artwork. Every panel's art is drawn at twice its logical size (1568 pixels
    for the logical width of 784), and children are placed from rectangles measured in pixels of
    that 2x art. A panel of logical base size 784 x B at its current size W x H maps the art
    rectangle (x, y, w, h) to

        left = int (x * 0.5 * W / 784),  top = int (y * 0.5 * H / B),
        width = int (w * 0.5 * W / 784), height = int (h * 0.5 * H / B),

    each value truncated towards zero on its own.
*/
namespace art
{
    inline constexpr float baseWidth = (float) layout::logicalWidth;

    /** The size of the panel an art rectangle is measured in: its current pixel size and its
        logical base height B. */
    struct Frame
    {
        int width = 0, height = 0;
        float baseHeight = 1.0f;

        /** x measured in 2x art pixels, in the panel's pixels (not truncated). */
        double x (double artX) const noexcept { return artX * 0.5 * width / baseWidth; }
        /** y measured in 2x art pixels, in the panel's pixels (not truncated). */
        double y (double artY) const noexcept { return baseHeight > 0.0f ? artY * 0.5 * height / baseHeight : 0.0; }
    };

    /** The frame of a component of base height B at its current size. */
    Frame frameOf (const juce::Component& panel, float baseHeight) noexcept;

    /** The pixel bounds of an art rectangle (truncation as above). */
    juce::Rectangle<int> toPixels (const Frame& frame, float x, float y, float w, float h) noexcept;

    /** Places a child with no look. */
    void setArtBounds (const Frame& frame, float x, float y, float w, float h, juce::Component& child);

    /** Places an image button and tells its look the button's pixel size (no extra offsets). */
    void setArtBounds (const Frame& frame, float x, float y, float w, float h,
                       juce::Button& button, LAFs::ButtonLAF& look);

    /** Places a film-strip knob and tells its look the knob's pixel size. The extras are the
        drawn size (art pixels, scaled like x and y) and the image centre as fractions; each is
        passed on only when greater than 0. */
    void setArtBounds (const Frame& frame, float x, float y, float w, float h,
                       juce::Slider& knob, LAFs::SliderLAF& look,
                       float drawW = 0.0f, float drawH = 0.0f, float centreX = 0.0f, float centreY = 0.0f);
}
