// The editor on a high-density screen: drawn at scale 2 (a display scale, or the host's scale
// factor) it must look as the editor drawn at twice its width does, not as a 1x picture stretched.
#include <gtest/gtest.h>

#include "GuiHarness.h"
#include "ImageService.h"
#include "PluginEditor.h"

namespace
{
    class EditorScale : public guitest::EditorFixture
    {
    };

    struct Difference
    {
        double mean = 0;     // per pixel, largest channel difference (0..255)
        double farShare = 0; // share of pixels off by more than farLevel
        static constexpr int farLevel = 24;
    };

    int channelDistance (juce::Colour p, juce::Colour q)
    {
        return juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                           std::abs (p.getBlue() - q.getBlue()));
    }

    /** How far a is from b, each pixel of a against the nearest of b's pixels at most one pixel
        away: a control is placed in whole pixels of each size, so its edge may lie a pixel apart. */
    Difference compare (const juce::Image& a, const juce::Image& b)
    {
        Difference d;
        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
        long total = 0, far = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = pa.getPixelColour (x, y);
                int m = channelDistance (p, pb.getPixelColour (x, y));
                for (int dy = -1; dy <= 1 && m > 0; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (juce::isPositiveAndBelow (x + dx, b.getWidth()) && juce::isPositiveAndBelow (y + dy, b.getHeight()))
                            m = juce::jmin (m, channelDistance (p, pb.getPixelColour (x + dx, y + dy)));
                total += m;
                far += m > Difference::farLevel ? 1 : 0;
            }
        const double pixels = (double) a.getWidth() * a.getHeight();
        d.mean = (double) total / pixels;
        d.farShare = (double) far / pixels;
        return d;
    }

    /** Holds the editor as a host's window does, so that the editor's own transform applies. */
    struct Holder : juce::Component
    {
    };
}

TEST_F (EditorScale, AtScaleTwoEveryPanelIsPixelNearTheEditorDrawnTwiceAsWide)
{
    PluginEditor editor (processor());
    ASSERT_EQ (editor.getWidth(), 784);
    const int height = editor.getHeight();

    // Twice as wide, drawn at scale 1: the reference.
    editor.setSize (1568, 2 * height);
    ASSERT_EQ (editor.getWidth(), 1568);
    const auto wide = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    // At its default size, drawn at scale 2 (a display of scale 2).
    editor.setSize (784, height);
    const auto dense = editor.createComponentSnapshot (editor.getLocalBounds(), true, 2.0f);
    ASSERT_EQ (dense.getBounds(), wide.getBounds());

    // At its default size under the host's scale factor 2, drawn by the window holding it.
    Holder window;
    window.setSize (1568, 2 * height);
    window.addAndMakeVisible (editor);
    editor.setScaleFactor (2.0f);
    const auto hosted = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    window.removeChildComponent (&editor);

    for (const auto& [picture, name] : { std::pair (&dense, "display scale 2"), std::pair (&hosted, "host scale factor 2") })
    {
        SCOPED_TRACE (name);
        const auto d = compare (*picture, wide);
        // Measured: 0.2 and 0.18 %. A 1x picture stretched to this size gives 2.5 and 2.3 %: it
        // differs across every edge and texture of the art.
        EXPECT_LT (d.mean, 0.8);
        EXPECT_LT (d.farShare, 0.006);
        if (HasFailure())
        {
            guitest::savePng (*picture, "scale2-" + juce::String (name).replace (" ", "-"));
            guitest::savePng (wide, "scale2-reference");
        }
    }
}
