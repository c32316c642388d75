#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    Reduces an image to at most 256 colours (with alpha) by a weighted median cut in
    premultiplied colour space, for the large film strips: their rows of flat shading need few
    colours, and one byte per pixel instead of four shrinks their PNGs several times over.

    Deterministic: colours are handled in sorted order, never in hash order.
*/
class PaletteQuantiser
{
public:
    struct Result
    {
        std::vector<juce::uint32> palette; // straight (not premultiplied) ARGB
        std::vector<juce::uint8> indices;  // one per pixel, rows top to bottom
        double meanError = 0.0;            // mean per-channel error, in 0..255 units
        int maxError = 0;                  // largest per-channel error of any pixel
    };

    static Result quantise (const juce::Image& image, int maxColours = 256);
};
