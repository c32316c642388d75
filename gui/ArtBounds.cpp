/*
 * Turns rectangles measured on the artwork into component bounds at the panel's current size, and
 * tells a control's look the resulting size.
 */
#include "ArtBounds.h"

#include "ButtonLAF.h"
#include "SliderLAF.h"

namespace art
{
    Frame frameOf (const juce::Component& panel, float baseHeight) noexcept
    {
        return { panel.getWidth(), panel.getHeight(), baseHeight };
    }

    juce::Rectangle<int> toPixels (const Frame& frame, float x, float y, float w, float h) noexcept
    {
        // Sizes go through the same functions as positions, which works because the mapping is a
        // pure scale with no offset. At a panel width of 784, x = 407 gives 203.5 and then 203.
        return { (int) frame.x (x), (int) frame.y (y), (int) frame.x (w), (int) frame.y (h) };
    }

    void setArtBounds (const Frame& frame, float x, float y, float w, float h, juce::Component& child)
    {
        child.setBounds (toPixels (frame, x, y, w, h));
    }

    void setArtBounds (const Frame& frame, float x, float y, float w, float h,
                       juce::Button& button, LAFs::ButtonLAF& look)
    {
        setArtBounds (frame, x, y, w, h, (juce::Component&) button);
        // The bounds must be set first, because the look is given the button's new, already
        // truncated size.
        look.setImageBounds ((float) button.getWidth(), (float) button.getHeight(), 0.0f, 0.0f, 0.0f, 0.0f);
    }

    void setArtBounds (const Frame& frame, float x, float y, float w, float h,
                       juce::Slider& knob, LAFs::SliderLAF& look,
                       float drawW, float drawH, float centreX, float centreY)
    {
        setArtBounds (frame, x, y, w, h, (juce::Component&) knob);
        look.setImageBounds ((float) knob.getWidth(), (float) knob.getHeight(),
                             drawW > 0.0f ? (float) frame.x (drawW) : 0.0f,
                             drawH > 0.0f ? (float) frame.y (drawH) : 0.0f,
                             centreX, centreY);
    }
}
