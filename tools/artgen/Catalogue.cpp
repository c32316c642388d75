/*
 * Holds the frame-stacking helper and the table that ties output names to a size, a piece count
 * and the function that draws the picture. buildCatalogue only records callables, so nothing is
 * drawn until a caller invokes an item's make. The strips in ControlArt.cpp and DeckArt.cpp go
 * through stack, which runs a frame callback from top to bottom into one tall image. Sizes are
 * literals here and again in the drawing code, so a changed frame size has to be changed in both
 * places.
 */
#include "Catalogue.h"

#include "ArtKit.h"
#include "Artwork.h"

namespace artwork
{
// Frame 0 ends up at the top. The callback may change the graphics state freely, because the state
// is saved before it runs and restored afterwards.
Image stack (int frameWidth, int frameHeight, int frames, const std::function<void (juce::Graphics&, int)>& drawFrame)
{
    auto image = art::newImage (frameWidth, frameHeight * frames);
    juce::Graphics g (image);
    for (int i = 0; i < frames; ++i)
    {
        g.saveState();
        // The clip comes before the origin because it is given in coordinates of the whole image.
        // With 36-pixel frames, frame 1 is clipped to rows 36 to 71; once the origin has moved,
        // the same numbers would select rows 72 to 107.
        g.reduceClipRegion (0, i * frameHeight, frameWidth, frameHeight);
        // setOrigin is relative to the current origin, so without the restore below the offsets
        // would add up from frame to frame.
        g.setOrigin ({ 0, i * frameHeight });
        drawFrame (g, i);
        g.restoreState();
    }
    return image;
}
}

std::vector<ArtItem> buildCatalogue()
{
    using namespace artwork;
    std::vector<ArtItem> items;
    // h has to divide evenly by pieces: 24311 over 151 frames gives the 161 rows that bigKnobStrip
    // draws per frame.
    auto add = [&items] (const char* file, int w, int h, int pieces, std::function<juce::Image()> make) {
        items.push_back ({ juce::String (file) + ".png", w, h, pieces, std::move (make) });
    };

    // Panels and overlays.
    add ("_K507_background_main", 1568, 510, 1, mainBackground);
    add ("_K507_background_fx", 1568, 660, 1, deckBackground);
    add ("_K507_background_lowfx", 1568, 354, 1, lowerBarBackground);
    add ("_K507_background_bar", 1568, 50, 1, topStrip);
    add ("_K507_background_main_woodbar", 1568, 40, 1, woodStrip);
    add ("K507_X_overlay_HISS", 30, 13, 1, hissLamp);
    add ("K507_X_overlay_VU_classic", 1568, 510, 1, [] { return vuOverlay (true, false); });
    add ("K507_X_overlay_VU_pwr_OFF_classic", 1568, 510, 1, [] { return vuOverlay (true, true); });
    add ("K507_X_overlay_VU_pwr_OFF", 1568, 510, 1, [] { return vuOverlay (false, true); });
    add ("logo", 512, 512, 1, logo);

    // VU meters.
    add ("K507_VU_needle_BLK", 269, 17080, 140, [] { return needleStrip (false); });
    add ("K507_VU_needle_RED", 269, 17080, 140, [] { return needleStrip (true); });
    add ("K507_VU_overload_L_mid", 404, 203, 1, [] { return meterGlow (0, false); });
    add ("K507_VU_overload_L_high", 404, 203, 1, [] { return meterGlow (0, true); });
    add ("K507_VU_overload_R_mid", 403, 203, 1, [] { return meterGlow (1, false); });
    add ("K507_VU_overload_R_high", 403, 203, 1, [] { return meterGlow (1, true); });
    add ("K507_VU_overload_LED_OFF", 42, 42, 1, [] { return overloadLed (false); });
    add ("K507_VU_overload_LED_ON", 42, 42, 1, [] { return overloadLed (true); });
    add ("K507_BTN_rawIN", 50, 70, 2, rawInToggle);

    // Tape deck.
    add ("K507_LED_panel_POWER", 136, 75, 1, [] { return deckLamp (0); });
    // The argument indexes the lamps table in DeckArt.cpp, and deckLamp takes the image size from
    // that entry's area. Index 1 has an area of 99 by 42, the size given here, so reordering the
    // table or resizing an area has to be matched in these rows.
    add ("K507_LED_panel_30_IPS", 99, 42, 1, [] { return deckLamp (1); });
    add ("K507_LED_panel_LOAD", 91, 41, 1, [] { return deckLamp (2); });
    add ("K507_LED_panel_PRE", 87, 37, 1, [] { return deckLamp (3); });
    add ("K507_LED_panel_PLAY", 109, 37, 1, [] { return deckLamp (4); });
    add ("K507_LED_panel_RECORD", 109, 37, 1, [] { return deckLamp (5); });
    add ("K507_LED_panel_STOP", 94, 37, 1, [] { return deckLamp (6); });
    add ("K507_LED_panel_SYNC", 90, 42, 1, [] { return deckLamp (7); });
    add ("K507_TAPE_head_module", 281, 265, 1, headModule);
    add ("K507_TAPE_THRU_overlay", 1568, 660, 1, thruOverlay);
    add ("K507_TAPE_head_spin_30", 150, 18090, 90, headSpinStrip);
    // The frame count does more than set the height of 342 times 90: reelStrip also picks the
    // angle of its loop from it.
    add ("K507_TAPE_reel_R_456_30", 604, 30780, 90, [] { return reelStrip (0, 90, 604); });
    add ("K507_TAPE_reel_R_900_30", 604, 30780, 90, [] { return reelStrip (1, 90, 604); });
    add ("K507_TAPE_reel_L_456_30", 605, 20520, 60, [] { return reelStrip (2, 60, 605); });
    add ("K507_TAPE_reel_L_900_30", 605, 20520, 60, [] { return reelStrip (3, 60, 605); });

    // Buttons and lamps.
    add ("K507_LED_M_BTN", 120, 70, 2, [] { return ledButton (false, false); });
    add ("K507_LED_M_CB_BTN", 120, 70, 2, [] { return ledButton (false, true); });
    add ("K507_LED_BTN_orange", 120, 35, 1, orangeDot);
    add ("K507_LED_L_BTN", 200, 70, 2, [] { return ledButton (true, false); });
    add ("K507_LED_L_CB_BTN", 200, 70, 2, [] { return ledButton (true, true); });
    add ("K507_LED_L_BTN_OFF", 200, 35, 1, ledOffRow);
    add ("K507_LED_BTN_lock_IO", 66, 80, 2, linkButton);
    add ("K507_BTN_FX", 102, 204, 2, flangeButton);
    add ("K507_XPND_REELS", 33, 52, 2, [] { return expandToggle (true); });
    add ("K507_XPND_FX", 33, 52, 2, [] { return expandToggle (false); });
    add ("ICON_01_bypass", 60, 76, 2, bypassIcon);
    add ("ICON_02_phase", 58, 76, 2, phaseIcon);
    add ("ICON_04_center", 58, 76, 2, centreIcon);
    add ("ICON_11_state_switch", 96, 76, 2, abSwitchIcon);
    add ("ICON_12_state_copy", 64, 152, 4, abCopyIcon);
    add ("ICON_15_menu", 46, 76, 2, menuIcon);
    add ("ICON_06_save", 70, 76, 2, [] { return saveIcon (false); });
    add ("ICON_10_save_as", 70, 76, 2, [] { return saveIcon (true); });
    add ("ICON_07_arrow_LEFT", 22, 76, 2, [] { return arrowIcon (false); });
    add ("ICON_09_arrow_RIGHT", 22, 76, 2, [] { return arrowIcon (true); });
    add ("S_button", 50, 48, 2, stateButtonIcon);

    // Film strips, lamp groups and switches.
    add ("K507_KNBIG_IN", 160, 24311, 151, [] { return bigKnobStrip (1); });
    // The argument is the texture seed passed on to knob. The knob strips use 1 to 8, so no two of
    // them share one.
    add ("K507_KNBIG_OUT", 160, 24311, 151, [] { return bigKnobStrip (2); });
    add ("K507_KNsml_LO", 93, 11011, 121, [] { return smallKnobStrip (93, 91, 121, 3); });
    // smallKnobStrip takes the height of one frame, while the row lists the whole stack: 90 times
    // 121 is 10890.
    add ("K507_KNsml_HI", 92, 10890, 121, [] { return smallKnobStrip (92, 90, 121, 4); });
    add ("K507_KNsmlFX1", 91, 10890, 121, [] { return smallKnobStrip (91, 90, 121, 5); });
    add ("K507_KNsmlFX2", 90, 10890, 121, [] { return smallKnobStrip (90, 90, 121, 6); });
    add ("K507_KNsmlFX3", 89, 10890, 121, [] { return smallKnobStrip (89, 90, 121, 7); });
    add ("K507_KNsmlFX4", 91, 10890, 121, [] { return smallKnobStrip (91, 90, 121, 8); });
    add ("K507_KNsml_SCREW", 34, 4760, 140, screwStrip);
    add ("K507_KNsml_SCREW_OVERLAP", 34, 34, 1, screwOverlay);
    add ("K507_KNsmlVU", 30, 2430, 81, vuScrewStrip);
    add ("K507_SWITCH", 29, 72, 2, [] { return toggleStrip (29); });
    add ("K507_SWITCH_FX", 28, 72, 2, [] { return toggleStrip (28); });
    add ("SLD_04_stereo", 58, 114, 3, stageFocusStrip);
    // lampPair takes the height of the whole pair and halves it itself, so 186 is passed
    // unchanged, unlike the knob strips above.
    add ("K507_BTN_TAPE", 118, 186, 2, [] { return lampPair ("TAPE", 118, 186); });
    add ("K507_BTN_THRU", 118, 186, 2, [] { return lampPair ("THRU", 118, 186); });
    add ("K507_BTN_15", 101, 202, 2, [] { return lampPair ("15", 101, 202); });
    add ("K507_BTN_30", 102, 202, 2, [] { return lampPair ("30", 102, 202); });
    add ("K507_BTN_900", 101, 202, 2, [] { return lampPair ("900", 101, 202); });
    add ("K507_BTN_456", 102, 202, 2, [] { return lampPair ("456", 102, 202); });
    return items;
}
