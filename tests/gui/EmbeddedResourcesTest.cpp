// The embedded artwork and font: every image the editor draws is there at its exact size and
// stacking, decodes once through the image cache, and keeps its art inside the areas the panels
// rely on (hit areas of lamps and switches, transparent parts of overlays).
#include <gtest/gtest.h>

#include "EmbeddedResources.h"
#include "ImageService.h"
#include "ImageService.h"
#include "JuceCompat.h"

#include <climits>
#include <set>
#include <string>

namespace
{
    // One expected image. The size of a single state or frame follows from height / pieces: the
    // needle strips hold 140 frames in 17080 rows, which makes 122 rows a frame.
    struct Art
    {
        const char* data;
        int size;
        const char* identifier;
        int width;
        int height;
        int pieces; // states or frames stacked vertically
    };

// Builds a row from one token: the data pointer, the matching Size constant and the name as text.
// The text is thus exactly the resource name, which the coverage test compares with the embedded
// list.
#define K507_ART(id, w, h, n) \
    Art { BinaryData::id, BinaryData::id##Size, #id, w, h, n }

    // Every embedded PNG needs one row here, with its size in real pixels. The numbers are written
    // out by hand and not read from the images, so new or resized art has to be entered too.
    // Strips may differ in length but share a frame height: the left reels have 20520 / 60 = 342
    // rows a frame and the right ones 30780 / 90 = 342.
    const Art catalogue[] = {
        K507_ART (_K507_background_main_png, 1568, 510, 1),
        K507_ART (_K507_background_fx_png, 1568, 660, 1),
        K507_ART (_K507_background_lowfx_png, 1568, 354, 1),
        K507_ART (_K507_background_bar_png, 1568, 50, 1),
        K507_ART (_K507_background_main_woodbar_png, 1568, 40, 1),
        K507_ART (K507_X_overlay_HISS_png, 30, 13, 1),
        K507_ART (K507_X_overlay_VU_classic_png, 1568, 510, 1),
        K507_ART (K507_X_overlay_VU_pwr_OFF_classic_png, 1568, 510, 1),
        K507_ART (K507_X_overlay_VU_pwr_OFF_png, 1568, 510, 1),
        K507_ART (logo_png, 512, 512, 1),
        K507_ART (K507_VU_needle_BLK_png, 269, 17080, 140),
        K507_ART (K507_VU_needle_RED_png, 269, 17080, 140),
        K507_ART (K507_VU_overload_L_mid_png, 404, 203, 1),
        K507_ART (K507_VU_overload_L_high_png, 404, 203, 1),
        K507_ART (K507_VU_overload_R_mid_png, 403, 203, 1),
        K507_ART (K507_VU_overload_R_high_png, 403, 203, 1),
        K507_ART (K507_VU_overload_LED_OFF_png, 42, 42, 1),
        K507_ART (K507_VU_overload_LED_ON_png, 42, 42, 1),
        K507_ART (K507_BTN_rawIN_png, 50, 70, 2),
        K507_ART (K507_LED_panel_POWER_png, 136, 75, 1),
        K507_ART (K507_LED_panel_30_IPS_png, 99, 42, 1),
        K507_ART (K507_LED_panel_LOAD_png, 91, 41, 1),
        K507_ART (K507_LED_panel_PRE_png, 87, 37, 1),
        K507_ART (K507_LED_panel_PLAY_png, 109, 37, 1),
        K507_ART (K507_LED_panel_RECORD_png, 109, 37, 1),
        K507_ART (K507_LED_panel_STOP_png, 94, 37, 1),
        K507_ART (K507_LED_panel_SYNC_png, 90, 42, 1),
        K507_ART (K507_TAPE_head_module_png, 281, 265, 1),
        K507_ART (K507_TAPE_THRU_overlay_png, 1568, 660, 1),
        K507_ART (K507_TAPE_head_spin_30_png, 150, 18090, 90),
        K507_ART (K507_TAPE_reel_R_456_30_png, 604, 30780, 90),
        K507_ART (K507_TAPE_reel_R_900_30_png, 604, 30780, 90),
        K507_ART (K507_TAPE_reel_L_456_30_png, 605, 20520, 60),
        K507_ART (K507_TAPE_reel_L_900_30_png, 605, 20520, 60),
        K507_ART (K507_LED_M_BTN_png, 120, 70, 2),
        K507_ART (K507_LED_M_CB_BTN_png, 120, 70, 2),
        K507_ART (K507_LED_BTN_orange_png, 120, 35, 1),
        K507_ART (K507_LED_L_BTN_png, 200, 70, 2),
        K507_ART (K507_LED_L_CB_BTN_png, 200, 70, 2),
        K507_ART (K507_LED_L_BTN_OFF_png, 200, 35, 1),
        K507_ART (K507_LED_BTN_lock_IO_png, 66, 80, 2),
        K507_ART (K507_BTN_FX_png, 102, 204, 2),
        K507_ART (K507_XPND_REELS_png, 33, 52, 2),
        K507_ART (K507_XPND_FX_png, 33, 52, 2),
        K507_ART (ICON_01_bypass_png, 60, 76, 2),
        K507_ART (ICON_02_phase_png, 58, 76, 2),
        K507_ART (ICON_04_center_png, 58, 76, 2),
        K507_ART (ICON_11_state_switch_png, 96, 76, 2),
        K507_ART (ICON_12_state_copy_png, 64, 152, 4),
        K507_ART (ICON_15_menu_png, 46, 76, 2),
        K507_ART (ICON_06_save_png, 70, 76, 2),
        K507_ART (ICON_10_save_as_png, 70, 76, 2),
        K507_ART (ICON_07_arrow_LEFT_png, 22, 76, 2),
        K507_ART (ICON_09_arrow_RIGHT_png, 22, 76, 2),
        K507_ART (S_button_png, 50, 48, 2),
        K507_ART (K507_KNBIG_IN_png, 160, 24311, 151),
        K507_ART (K507_KNBIG_OUT_png, 160, 24311, 151),
        K507_ART (K507_KNsml_LO_png, 93, 11011, 121),
        K507_ART (K507_KNsml_HI_png, 92, 10890, 121),
        K507_ART (K507_KNsmlFX1_png, 91, 10890, 121),
        K507_ART (K507_KNsmlFX2_png, 90, 10890, 121),
        K507_ART (K507_KNsmlFX3_png, 89, 10890, 121),
        K507_ART (K507_KNsmlFX4_png, 91, 10890, 121),
        K507_ART (K507_KNsml_SCREW_png, 34, 4760, 140),
        K507_ART (K507_KNsml_SCREW_OVERLAP_png, 34, 34, 1),
        K507_ART (K507_KNsmlVU_png, 30, 2430, 81),
        K507_ART (K507_SWITCH_png, 29, 72, 2),
        K507_ART (K507_SWITCH_FX_png, 28, 72, 2),
        K507_ART (SLD_04_stereo_png, 58, 114, 3),
        K507_ART (K507_BTN_TAPE_png, 118, 186, 2),
        K507_ART (K507_BTN_THRU_png, 118, 186, 2),
        K507_ART (K507_BTN_15_png, 101, 202, 2),
        K507_ART (K507_BTN_30_png, 102, 202, 2),
        K507_ART (K507_BTN_900_png, 101, 202, 2),
        K507_ART (K507_BTN_456_png, 102, 202, 2),
    };

#undef K507_ART

    /** Bounding box of the pixels more opaque than minAlpha inside area of image. */
    juce::Rectangle<int> opaqueBounds (const juce::Image& image, juce::Rectangle<int> area, int minAlpha)
    {
        // The area is not clipped to the image, so the caller has to pass one that lies inside it.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        // The limits start inside out, so the first pixel that counts sets all four of them.
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (pixels.getPixelColour (x, y).getAlpha() > minAlpha)
                {
                    left = std::min (left, x);
                    top = std::min (top, y);
                    // Right and bottom are exclusive, as in juce::Rectangle. A single pixel at x =
                    // 10 gives left 10 and right 11, a width of 1.
                    right = std::max (right, x + 1);
                    bottom = std::max (bottom, y + 1);
                }
        // When no pixel counted, left is still INT_MAX and right INT_MIN. That is caught before
        // the subtraction, which would overflow, and an empty rectangle at 0, 0 is returned.
        return left > right ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left, bottom - top);
    }

    // Returns the strongest alpha in the area. 0 therefore means that the whole area is clear,
    // while 255 says only that at least one pixel is fully opaque.
    int maxAlphaIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int most = 0;
        // Parts outside the image are ignored; an area wholly outside gives 0, the same answer as
        // a clear one.
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                most = std::max (most, (int) pixels.getPixelColour (x, y).getAlpha());
        return most;
    }

    /** Fails when image has any visible pixel outside keep. */
    void expectClearOutside (const juce::Image& image, const juce::Array<juce::Rectangle<int>>& keep, const char* what)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        // Stray pixels are counted and reported once at the end, since a failure for each could
        // run to hundreds of thousands of messages on a full-size overlay.
        int stray = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                bool inside = false;
                // A pixel is allowed if at least one of the rectangles holds it. Outside them even
                // an alpha of 1 counts as stray.
                for (auto& r : keep)
                    inside = inside || r.contains (x, y);
                if (! inside && pixels.getPixelColour (x, y).getAlpha() != 0)
                    ++stray;
            }
        EXPECT_EQ (stray, 0) << what;
    }
}

TEST (EmbeddedResources, EveryImageDecodesAtItsSizeAndStacking)
{
    for (const auto& art : catalogue)
    {
        SCOPED_TRACE (art.identifier);
        {
            // Lives in a block of its own so that this reference is gone before releaseUnused()
            // runs. An image still held here would count as in use and stay in memory.
            const auto image = EmbeddedResources::getImage (art.data, art.size);
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), art.width);
            EXPECT_EQ (image.getHeight(), art.height);
            // A remainder would make the cut between frames drift down the strip. With 151 frames
            // in 24311 rows each has exactly 161.
            EXPECT_EQ (image.getHeight() % art.pieces, 0) << "pieces of unequal height";
        }
        ImageService::shared().releaseUnused(); // the long strips take hundreds of megabytes together
    }
}

TEST (EmbeddedResources, CatalogueCoversEveryEmbeddedImageAndTheFont)
{
    // Strings and not char pointers, so that both sets are ordered and compared by content.
    std::set<std::string> listed;
    for (const auto& art : catalogue)
        EXPECT_TRUE (listed.insert (art.identifier).second) << art.identifier << " listed twice";

    std::set<std::string> embeddedImages;
    bool fontFound = false;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // originalFilenames and namedResourceList run in parallel, so index i means the same
        // resource in both. The file name has the real extension, while the resource name is the
        // identifier used in the catalogue.
        const juce::String file (BinaryData::originalFilenames[i]);
        if (file.endsWithIgnoreCase (".png"))
            embeddedImages.insert (BinaryData::namedResourceList[i]);
        else
            fontFound = fontFound || file.endsWithIgnoreCase (".otf");
    }
    // Comparing the sets finds an embedded picture that has no row in the catalogue, and the
    // failure message prints both lists.
    EXPECT_EQ (embeddedImages, listed);
    EXPECT_TRUE (fontFound);
}

TEST (EmbeddedResources, SecondRequestReturnsTheCachedImage)
{
    const auto first = K507_IMAGE (K507_KNsmlVU_png);
    const auto second = K507_IMAGE (K507_KNsmlVU_png);
    ASSERT_TRUE (first.isValid());
    // Compares the pointers to the pixel objects, not the pixels. Two separate decodes of the same
    // bytes would look alike but fail here.
    EXPECT_EQ (first.getPixelData(), second.getPixelData());

    // Frames cut from it share its pixels.
    const auto frame = first.getClippedImage ({ 0, 30, 30, 30 });
    // The strip is 30 wide and 2430 / 81 = 30 rows a frame, so the cut above, starting at row 30,
    // is the second frame. It reports its own width while drawing from the strip's pixels.
    EXPECT_EQ (frame.getPixelData()->width, 30);
    EXPECT_TRUE (frame.isValid());
}

// The caller gets an image that is not valid instead of a crash or a half-filled picture, so
// isValid() is the one thing that has to be checked after getImage().
TEST (EmbeddedResources, UndecodableBytesGiveANullImage)
{
    static const char plainText[] = "not an image at all";
    // Begins like a PNG but does not carry on as one, so a look at the first few bytes is not
    // enough to turn it down.
    static const char badSignature[] = "\x89PNG but not really an image";
    EXPECT_FALSE (EmbeddedResources::getImage (plainText, (int) sizeof (plainText)).isValid());
    EXPECT_FALSE (EmbeddedResources::getImage (badSignature, (int) sizeof (badSignature)).isValid());
    // A null pointer with a size, then real bytes with size 0: both have to be turned down before
    // the data is read.
    EXPECT_FALSE (EmbeddedResources::getImage (nullptr, 10).isValid());
    EXPECT_FALSE (EmbeddedResources::getImage (plainText, 0).isValid());

    // A real image cut short, and one with a damaged byte in its pixel data.
    const auto* png = BinaryData::K507_KNsml_SCREW_OVERLAP_png;
    const int size = BinaryData::K507_KNsml_SCREW_OVERLAP_pngSize;
    // The start of the file is genuine and the data simply stops, so the failure comes in the
    // middle of decoding and not at the signature.
    juce::MemoryBlock truncated (png, (size_t) size / 2);
    EXPECT_FALSE (EmbeddedResources::getImage (truncated.getData(), (int) truncated.getSize()).isValid());
    // A copy, because the embedded bytes are constant and shared with the other tests.
    juce::MemoryBlock damaged (png, (size_t) size);
    // A PNG ends with a 12-byte end chunk, and the 4 bytes before that are the checksum of the
    // preceding chunk, so size - 20 falls in that chunk's last data bytes. XOR with a value other
    // than 0 changes the byte whatever it was.
    static_cast<char*> (damaged.getData())[size - 20] ^= 0x5a;
    EXPECT_FALSE (EmbeddedResources::getImage (damaged.getData(), (int) damaged.getSize()).isValid());

    // A null result is not cached as if it were an image: the intact bytes still decode.
    juce::MemoryBlock intact (png, (size_t) size);
    // intact has an address of its own, as the truncated and damaged blocks are still alive at
    // this point.
    EXPECT_TRUE (EmbeddedResources::getImage (intact.getData(), (int) intact.getSize()).isValid());
}

TEST (EmbeddedResources, EditorTypefaceIsTheEmbeddedFont)
{
    const auto typeface = EmbeddedResources::createEditorTypeface();
    ASSERT_NE (typeface, nullptr);
    // Looks for the family name inside the typeface's name, so extra words around it do no harm.
    EXPECT_TRUE (typeface->getName().containsIgnoreCase ("Inter"));

    // A local look-and-feel, so the default one used by other tests keeps its typeface.
    juce::LookAndFeel_V4 look;
    EmbeddedResources::installEditorTypeface (look);
    // Goes the way a component does when it draws text: a font is made with K507_FONT and the look
    // is asked for its typeface. This fails if the typeface exists but the look does not hand it
    // out.
    const auto typefaceOfDefaultFont = look.getTypefaceForFont (K507_FONT (14.0f, juce::Font::plain));
    ASSERT_NE (typefaceOfDefaultFont, nullptr);
    EXPECT_TRUE (typefaceOfDefaultFont->getName().containsIgnoreCase ("Inter"));
}

// A lens that reached past its hit area would show a lit part of the button that does not react to
// clicks. The normal and the colour-blind art are measured alike, since either can be on show.
TEST (EmbeddedResources, LampLensesLieInsideTheirHitAreas)
{
    // Small lamps (LS, HS, bias): the low switches take clicks from 30 % of their width, the
    // high ones up to 75 %; the same image serves both, so its lens lies between.
    for (auto [data, size] : { std::pair (BinaryData::K507_LED_M_BTN_png, BinaryData::K507_LED_M_BTN_pngSize),
                               std::pair (BinaryData::K507_LED_M_CB_BTN_png, BinaryData::K507_LED_M_CB_BTN_pngSize) })
    {
        const auto image = EmbeddedResources::getImage (data, size);
        for (int state = 0; state < 2; ++state)
        {
            // Each state is 70 / 2 = 35 rows high, so state 1 starts at row 35. Pixels with an
            // alpha of 40 or less are taken as glow and not as lens.
            const auto lens = opaqueBounds (image, { 0, state * 35, 120, 35 }, 40);
            // 30 % of the 120 pixels is 36 and 75 % is 90. A blank state would give an empty
            // rectangle at 0 and fail this first check.
            EXPECT_GE (lens.getX(), 36);
            EXPECT_LE (lens.getRight(), 90);
        }
    }

    // Large lamps also light the delay-speed rows, which take clicks in their left 35 %.
    for (auto [data, size, states] : { std::tuple (BinaryData::K507_LED_L_BTN_png, BinaryData::K507_LED_L_BTN_pngSize, 2),
                                       std::tuple (BinaryData::K507_LED_L_CB_BTN_png, BinaryData::K507_LED_L_CB_BTN_pngSize, 2),
                                       std::tuple (BinaryData::K507_LED_L_BTN_OFF_png, BinaryData::K507_LED_L_BTN_OFF_pngSize, 1) })
    {
        const auto image = EmbeddedResources::getImage (data, size);
        // 35 % of the 200 pixels is 70. The number of states comes with the tuple because the OFF
        // picture has just one, and row 35 would already lie outside it.
        for (int state = 0; state < states; ++state)
            EXPECT_LE (opaqueBounds (image, { 0, state * 35, 200, 35 }, 40).getRight(), 70);
    }
}

TEST (EmbeddedResources, DeckLampsWithSwitchesLieInsideTheSwitches)
{
    // Lamp art placed at its art rectangle; the invisible switch over it (art pixels of the deck).
    struct Case
    {
        // lampOrigin and hitArea share the deck's art pixels. The lamp's size is not repeated
        // here, as it comes from the image.
        const char* data;
        int size;
        juce::Point<int> lampOrigin;
        juce::Rectangle<int> hitArea;
    };
    // The last two switches meet at row 560 without overlapping: one covers rows 520 to 560, the
    // next 560 to 600. A lamp body crossing that edge would sit partly under its neighbour's
    // switch.
    const Case cases[] = {
        { BinaryData::K507_LED_panel_POWER_png, BinaryData::K507_LED_panel_POWER_pngSize, { 211, 521 }, { 220, 520, 120, 80 } },
        { BinaryData::K507_LED_panel_30_IPS_png, BinaryData::K507_LED_panel_30_IPS_pngSize, { 339, 520 }, { 350, 520, 70, 40 } },
        { BinaryData::K507_LED_panel_SYNC_png, BinaryData::K507_LED_panel_SYNC_pngSize, { 434, 522 }, { 440, 520, 70, 40 } },
        { BinaryData::K507_LED_panel_PRE_png, BinaryData::K507_LED_panel_PRE_pngSize, { 431, 559 }, { 440, 560, 70, 40 } }
    };

    for (const auto& c : cases)
    {
        const auto image = EmbeddedResources::getImage (c.data, c.size);
        // Adding the origin moves the box from image to deck pixels. Only pixels above half
        // opacity count, because the glow may spill over: the SYNC picture spans x from 434 to
        // 524, while its switch covers 440 to 510.
        const auto body = opaqueBounds (image, image.getBounds(), 128) + c.lampOrigin;
        EXPECT_TRUE (c.hitArea.contains (body)) << body.toString() << " not inside " << c.hitArea.toString();
    }
}

TEST (EmbeddedResources, OverlaysAreClearWhereTheyMustNotCover)
{
    // The empty-deck picture covers the reels and the heads, never the eight lamps.
    const auto thru = K507_IMAGE (K507_TAPE_THRU_overlay_png);
    // Position and size of each lamp picture on the deck; the first is 136 x 75 at 211, 521. Four
    // of the origins also stand in the switch test above, so moving a lamp means changing both.
    const juce::Rectangle<int> lamps[] = { { 211, 521, 136, 75 }, { 339, 520, 99, 42 }, { 1132, 521, 91, 41 }, { 431, 559, 87, 37 }, { 1227, 559, 109, 37 }, { 1029, 559, 109, 37 }, { 1135, 559, 94, 37 }, { 434, 522, 90, 42 } };
    for (auto lamp : lamps)
        EXPECT_EQ (maxAlphaIn (thru, lamp), 0) << lamp.toString();
    // The counterpart to the lamp check: an overlay that was clear all over would pass the loop
    // above, but not this.
    EXPECT_EQ (maxAlphaIn (thru, { 400, 260, 4, 4 }), 255) << "the empty deck hides the reels";

    // The VU faces change only inside the two meter rectangles; the classic faces leave the
    // surround of the modern background showing.
    const juce::Array<juce::Rectangle<int>> meters { juce::Rectangle<int> (392, 50, 404, 203), juce::Rectangle<int> (796, 50, 404, 203) };
    for (auto [data, size] : { std::pair (BinaryData::K507_X_overlay_VU_classic_png, BinaryData::K507_X_overlay_VU_classic_pngSize),
                               std::pair (BinaryData::K507_X_overlay_VU_pwr_OFF_classic_png, BinaryData::K507_X_overlay_VU_pwr_OFF_classic_pngSize),
                               std::pair (BinaryData::K507_X_overlay_VU_pwr_OFF_png, BinaryData::K507_X_overlay_VU_pwr_OFF_pngSize) })
        expectClearOutside (EmbeddedResources::getImage (data, size), meters, "VU overlay");

    const auto classic = K507_IMAGE (K507_X_overlay_VU_classic_png);
    // This square starts two pixels inside the left meter's corner at 392, 50, so it samples the
    // surround. The next check samples a spot near the middle of the same meter.
    EXPECT_EQ (maxAlphaIn (classic, { 394, 52, 10, 10 }), 0) << "classic faces have a transparent surround";
    EXPECT_EQ (maxAlphaIn (classic, { 560, 140, 4, 4 }), 255) << "and opaque faces";
    // The same corner with the opposite demand: this overlay has to hide the lit background there
    // as well, so being clear would be wrong.
    EXPECT_EQ (maxAlphaIn (K507_IMAGE (K507_X_overlay_VU_pwr_OFF_png), { 394, 52, 10, 10 }), 255) << "powered-off faces have a dark surround";
}

TEST (EmbeddedResources, PaletteStripsKeepTheirTransparency)
{
    // The long strips are stored with a palette; their clear surround and opaque bodies survive.
    const auto needle = K507_IMAGE (K507_VU_needle_BLK_png);
    // Asserted first, because an image without an alpha channel reports 255 for every pixel and
    // the checks below would say nothing about transparency.
    ASSERT_TRUE (needle.hasAlphaChannel());
    EXPECT_EQ (maxAlphaIn (needle, { 0, 0, 20, 20 }), 0);
    // The first frame, 17080 / 140 = 122 rows high. Its corner must be clear and some part of it
    // fully opaque, which shows that both ends of the alpha range came through the palette.
    EXPECT_EQ (maxAlphaIn (needle, { 0, 0, 269, 122 }), 255);

    const auto reel = K507_IMAGE (K507_TAPE_reel_R_456_30_png);
    ASSERT_TRUE (reel.hasAlphaChannel());
    EXPECT_EQ (maxAlphaIn (reel, { 0, 0, 8, 8 }), 0);
    // Near the middle of the 604 pixel width and 40 rows down in a frame of 342, where the reel's
    // body must be solid.
    EXPECT_EQ (maxAlphaIn (reel, { 300, 40, 4, 4 }), 255);
}
