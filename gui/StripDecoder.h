#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>
#include <vector>

/**
    Reads an embedded PNG film strip one frame at a time into a frame-sized image, so that a strip
    made smaller is never decoded whole: the rows of one frame are decoded into a buffer that is
    used again for the next, then converted as JUCE's own PNG reader converts them (premultiplied
    ARGB when the image has alpha, RGB otherwise), so a frame reads exactly as the same rows of the
    whole decode.

    Interlaced images cannot be read row by row: isValid() is false for them (and for anything
    that is no readable PNG), and the caller decodes the whole image instead. Give it only bytes
    whose chunks have been checked, CRCs included: they are not checked again here (the PNG
    library's errors still end the read).
*/
class StripDecoder
{
public:
    StripDecoder (const void* data, int size, int frameCount);
    ~StripDecoder();

    bool isValid() const noexcept { return valid; }
    juce::Point<int> getFrameSize() const noexcept { return frameSize; }
    bool hasAlpha() const noexcept { return alpha; }

    /** Decodes the next frame into frame (made or kept at the frame size); false once the
        frames are all read or the stream fails. */
    bool readNextFrame (juce::Image& frame);

private:
    struct Reader;
    std::unique_ptr<Reader> reader;
    juce::Point<int> frameSize;
    int framesLeft = 0;
    bool valid = false, alpha = false;
    std::vector<unsigned char> rows;
    std::unique_ptr<std::array<juce::PixelARGB, 256>> palette; // premultiplied, for 8-bit palette images

    JUCE_DECLARE_NON_COPYABLE (StripDecoder)
};
