// The editor's image service: strips read a frame at a time read as the whole decode does, frames
// are resampled once per size and kept only as their inked part, and nothing outlives its holders.
#include <gtest/gtest.h>

#include "EmbeddedResources.h"
#include "ImageService.h"
#include "SizedArt.h"
#include "StripDecoder.h"

namespace
{
    // Returns how many pixels differ by more than the tolerance in some channel, or -1 when the
    // sizes differ, so a comparison with 0 also fails on a wrong size. The channels are
    // premultiplied by alpha: two fully transparent pixels match whatever colour they carry.
    int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
    {
        if (a.getBounds() != b.getBounds())
            return -1;
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
                if (std::abs (p.getAlpha() - q.getAlpha()) > tolerance || std::abs (p.getRed() - q.getRed()) > tolerance
                    || std::abs (p.getGreen() - q.getGreen()) > tolerance || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                    ++differing;
            }
        return differing;
    }

    // A strip holds its frames stacked from top to bottom, so frame i starts at row i * h, where h
    // is the whole height divided by the frame count.
    struct Strip
    {
        ImageService::Resource resource;
        const char* name;
    };

    const Strip strips[] {
        { K507_STRIP (K507_KNsml_LO_png, 121), "small knob" },
        { K507_STRIP (K507_VU_needle_BLK_png, 140), "needle" },
        { K507_STRIP (K507_TAPE_head_module_png, 1), "head module" },
        { K507_STRIP (_K507_background_lowfx_png, 1), "opaque background" },
    };
}

TEST (ImageService, FramesReadOneByOneAreTheFramesOfTheWholeDecode)
{
    for (const auto& strip : strips)
    {
        SCOPED_TRACE (strip.name);
        const auto whole = juce::ImageFileFormat::loadFrom (strip.resource.data, (size_t) strip.resource.size);
        ASSERT_TRUE (whole.isValid());
        const int h = whole.getHeight() / strip.resource.frameCount;

        StripDecoder decoder (strip.resource.data, strip.resource.size, strip.resource.frameCount);
        ASSERT_TRUE (decoder.isValid());
        EXPECT_EQ (decoder.getFrameSize(), juce::Point<int> (whole.getWidth(), h));
        juce::Image frame;
        // The decoder only moves forward, so every frame has to be read even though few are
        // compared. With 121 frames the compared ones are 0, 17, 34 and so on to 119, then 120 as
        // the last.
        for (int i = 0; i < strip.resource.frameCount; ++i)
        {
            ASSERT_TRUE (decoder.readNextFrame (frame)) << "frame " << i;
            if (i % 17 == 0 || i == strip.resource.frameCount - 1)
            {
                EXPECT_EQ (differingPixels (frame, whole.getClippedImage ({ 0, i * h, whole.getWidth(), h }), 0), 0) << "frame " << i;
            }
        }
        EXPECT_FALSE (decoder.readNextFrame (frame)) << "no frame past the last";

        // At the art's own size the service keeps the same pixels, whole or in their inked part.
        const auto frames = ImageService::shared().getFrames (strip.resource);
        ASSERT_NE (frames, nullptr);
        // First, middle and last: 0, 60 and 120 for 121 frames. A strip of one frame gives index 0
        // three times.
        for (int i : { 0, strip.resource.frameCount / 2, strip.resource.frameCount - 1 })
            EXPECT_EQ (differingPixels (frames->getWholeFrame (i), whole.getClippedImage ({ 0, i * h, whole.getWidth(), h }), 0), 0)
                << "frame " << i;
    }
}

TEST (ImageService, AFrameDrawnAtASizeIsTheFrameResampledOnceAndCopied)
{
    for (const auto& strip : strips)
    {
        SCOPED_TRACE (strip.name);
        const auto whole = juce::ImageFileFormat::loadFrom (strip.resource.data, (size_t) strip.resource.size);
        const int h = whole.getHeight() / strip.resource.frameCount, frame = strip.resource.frameCount / 2;
        const auto source = whole.getClippedImage ({ 0, frame * h, whole.getWidth(), h });

        // Half size, own size and two thirds, in whole pixels because the integer divisions round
        // down.
        for (const auto size : { juce::Point<int> (whole.getWidth() / 2, h / 2), juce::Point<int> (whole.getWidth(), h),
                                 juce::Point<int> (whole.getWidth() * 2 / 3, h * 2 / 3) })
        {
            SCOPED_TRACE (size.toString().toStdString());
            // The canvas leaves a margin around the art, 2 pixels on the left and 1 on each other
            // side, so paint that spills outside the target rectangle counts as a difference. A
            // plain Image copy would share its pixels; createCopy gives the second canvas its own.
            juce::Image expected (juce::Image::ARGB, size.x + 3, size.y + 2, true), drawn = expected.createCopy();
            {
                juce::Graphics g (expected);
                // The reference is resampled into an image of its own and then copied at a
                // whole-pixel offset. Scaling straight onto the canvas would be a different
                // operation, and the comparison below allows no tolerance.
                juce::Image resampled (source.getFormat(), size.x, size.y, true);
                juce::Graphics rg (resampled);
                rg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                rg.drawImage (source, resampled.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
                g.drawImageAt (resampled, 2, 1);
            }
            {
                juce::Graphics g (drawn);
                SizedArt art (strip.resource);
                art.draw (g, frame, juce::Rectangle<int> (2, 1, size.x, size.y).toFloat());
            }
            EXPECT_EQ (differingPixels (drawn, expected, 0), 0);
        }
    }
}
