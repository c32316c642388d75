#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Writes an image as a PNG with the strongest zlib setting, so the committed art stays small.

    Fully opaque images are written as RGB, everything else as RGBA with straight (not
    premultiplied) alpha; large film strips may be written with a palette of up to 256 colours
    (see PaletteQuantiser). Each image is encoded with both adaptive and no row filtering and the
    smaller result is kept. No time stamp or other varying chunk is written: the same pixels
    always give the same bytes.
*/
class PngWriter
{
public:
    /** Encodes image (any JUCE pixel format) and returns the PNG bytes; empty on failure. When
        indexed is true the image is reduced to a palette first; meanError and maxError (when
        given) receive the quantisation error in 0..255 units. */
    static juce::MemoryBlock encode (const juce::Image& image, bool indexed = false,
                                     double* meanError = nullptr, int* maxError = nullptr);

    /** Encodes image and replaces file with the bytes; a file that already holds exactly these
        bytes is left untouched. Returns false when the file could not be written. */
    static bool writeFile (const juce::Image& image, const juce::File& file, bool indexed = false,
                           double* meanError = nullptr, int* maxError = nullptr);
};
