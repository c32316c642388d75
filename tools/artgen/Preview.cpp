/*
 * Builds a 1568 by 1574 picture of the whole editor from separate artwork images, which it fetches
 * by file name through the caller's callback; no editor or processor takes part. Composer cuts one
 * frame out of a film strip and stretches it into place on the shared graphics context.
 * machinePreview paints the top strip, the tape panel, the main panel and the lower bar in that
 * order, and each later layer covers what lies below it, so the order of the calls is part of the
 * picture. An image the callback cannot supply is left out and the rest is still drawn.
 */
#include "Catalogue.h"

#include "ArtKit.h"

namespace
{
using juce::Image;
using juce::Rectangle;

// Holds references only, so both the graphics context and the callback must outlive it.
struct Composer
{
    juce::Graphics& g;
    const std::function<Image (const juce::String&)>& imageNamed;

    // Frames are stacked top to bottom, so frame index starts at row index * h. The pieces value
    // must be the strip's real frame count: a strip 300 rows high with 3 pieces gives h = 100, and
    // index 2 covers rows 200 to 299. A missing strip gives a null image, which draw skips.
    Image piece (const juce::String& name, int index, int pieces) const
    {
        const auto strip = imageNamed (name);
        if (! strip.isValid())
            return {};
        const int h = strip.getHeight() / pieces;
        // The clipped image refers to the strip's own pixels rather than copying them.
        return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
    }

    void draw (const juce::String& name, int index, int pieces, Rectangle<float> where, float alpha = 1.0f) const
    {
        const auto img = piece (name, index, pieces);
        if (! img.isValid())
            return;
        // drawImage takes its opacity from the context, which may still hold a translucent colour.
        // Setting it here keeps S_button opaque after the 0.4 black shade drawn just before it.
        g.setOpacity (alpha);
        g.drawImage (img, where, juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
    }

    /** A film-strip knob placed as the knob looks do without extra image values. */
    void knobAt (const juce::String& name, int frame, int frames, float x, float y) const
    {
        // Fetched only for its size, so the frame is drawn unscaled at x, y. A missing strip
        // measures 0 by 0, and draw then returns without painting.
        const auto img = piece (name, frame, frames);
        draw (name, frame, frames, { x, y, (float) img.getWidth(), (float) img.getHeight() });
    }
};
}

juce::Image machinePreview (const std::function<juce::Image (const juce::String&)>& imageNamed, int variant)
{
    // 0: defaults, modern meters with some glow; 1: classic meters, tape THRU; 2: bypassed.
    const bool thru = variant == 1, bypassed = variant == 2;
    auto image = art::newImage (1568, 1574);
    juce::Graphics g (image);
    // Black shows wherever no panel reaches, such as the two rows between the tape panel's end at
    // 50 + 660 = 710 and the main panel's start at 712.
    g.fillAll (juce::Colours::black);
    const Composer c { g, imageNamed };

    // Top strip and its buttons (editor art coordinates).
    c.draw ("_K507_background_bar.png", 0, 1, { 0, 0, 1568, 50 });
    c.draw ("ICON_15_menu.png", 0, 2, { 1504, 8, 62, 38 });
    c.draw ("ICON_01_bypass.png", 0, 2, { 5, 8, 60, 38 });
    c.draw ("ICON_02_phase.png", 0, 2, { 70, 8, 58, 38 });
    c.draw ("SLD_04_stereo.png", 2, 3, { 132, 8, 58, 38 });
    c.draw ("ICON_04_center.png", 0, 2, { 194, 8, 58, 38 });
    c.draw ("ICON_06_save.png", 0, 2, { 559, 8, 70, 38 });
    c.draw ("ICON_07_arrow_LEFT.png", 0, 2, { 635, 8, 22, 38 });
    g.setColour (juce::Colour (0xffc9c9c9));
    g.fillRoundedRectangle (659, 8, 250, 38, 3.0f);
    art::print (g, "Default", { 675, 8, 200, 38 }, 20.0f, juce::Colours::black, juce::Justification::centredLeft, 0.0f);
    c.draw ("ICON_09_arrow_RIGHT.png", 0, 2, { 912, 8, 22, 38 });
    c.draw ("ICON_10_save_as.png", 0, 2, { 939, 8, 70, 38 });
    c.draw ("ICON_11_state_switch.png", 0, 2, { 1100, 8, 96, 38 });
    c.draw ("ICON_12_state_copy.png", 0, 4, { 1200, 8, 64, 38 });

    // Tape FX panel.
    const float fy = 50.0f;
    // Positions on this panel are relative to its top edge, so fy is added to each y.
    c.draw ("_K507_background_fx.png", 0, 1, { 0, fy, 1568, 660 });
    // Only the first entry spells out its tuple type; the braced ones after it are converted to
    // that type, so whichever entry comes first must stay explicit. A bypassed machine shows none
    // of these lights.
    if (! bypassed)
        for (auto [name, x, y, w, h] : { std::tuple<const char*, float, float, float, float> ("K507_LED_panel_POWER.png", 211, 521, 136, 75),
                                         { thru ? "K507_LED_panel_PRE.png" : "K507_LED_panel_SYNC.png", thru ? 431.0f : 434.0f, thru ? 559.0f : 522.0f, thru ? 87.0f : 90.0f, thru ? 37.0f : 42.0f },
                                         { thru ? "K507_LED_panel_LOAD.png" : "K507_LED_panel_30_IPS.png", thru ? 1132.0f : 339.0f, thru ? 521.0f : 520.0f, thru ? 91.0f : 99.0f, thru ? 41.0f : 42.0f },
                                         { "K507_LED_panel_PLAY.png", 1227, 559, 109, 37 },
                                         { "K507_LED_panel_RECORD.png", 1029, 559, 109, 37 } })
            c.draw (name, 0, 1, { x, fy + y, w, h });
    // The two reels have different frame counts, 90 and 60, and each call must pass its own or the
    // slice height comes out wrong.
    c.draw ("K507_TAPE_reel_R_900_30.png", 0, 90, { 97, fy + 110, 604, 342 });
    c.draw ("K507_TAPE_reel_L_900_30.png", 0, 60, { 868, fy + 110, 605, 342 });
    c.draw ("K507_TAPE_head_module.png", 0, 1, { 644, fy + 319, 281, 265 });
    c.draw ("K507_TAPE_head_spin_30.png", 0, 90, { 709, fy + 387, 150, 201 });
    // Painted after the reels and the heads because it has to lie over them.
    if (thru)
        c.draw ("K507_TAPE_THRU_overlay.png", 0, 1, { 0, fy, 1568, 660 });

    // Main panel.
    const float my = 712.0f;
    c.draw ("_K507_background_main.png", 0, 1, { 0, my, 1568, 510 });
    // With the defaults neither overlay is drawn and the meters of the background itself show.
    if (bypassed)
        c.draw ("K507_X_overlay_VU_pwr_OFF.png", 0, 1, { 0, my, 1568, 510 });
    else if (thru)
        c.draw ("K507_X_overlay_VU_classic.png", 0, 1, { 0, my, 1568, 510 });
    // The left edges of the two meters, each 404 wide, so the second begins where the first ends:
    // 392 + 404 = 796.
    for (float mx : { 392.0f, 796.0f })
    {
        // The needle area is a fraction of the 404 by 203 meter. For the left meter nx = 392 +
        // 68.68 = 460.68 and ny = 712 + 50 + 60.9 = 822.9.
        const float nx = mx + 404.0f * 0.17f, ny = my + 50.0f + 203.0f * 0.3f;
        c.draw ("K507_VU_needle_RED.png", 92, 140, { nx, ny, 404.0f * 0.7f, 203.0f * 0.58f });
        // Drawn second, so the black needle passes over the red one. The frames and the printed
        // readings are fixed samples, not worked out from each other.
        c.draw ("K507_VU_needle_BLK.png", 100, 140, { nx, ny, 404.0f * 0.7f, 203.0f * 0.58f });
        c.draw ("K507_BTN_rawIN.png", 0, 2, { mx + 46.0f, my + 50.0f + 119.0f, 42.0f, 40.0f });
        art::print (g, "-6.12", { mx + 31.0f, my + 50.0f + 147.0f, 87.0f, 40.0f }, 26.0f, juce::Colours::black.withAlpha (0.7f), juce::Justification::centred, 0.0f);
        art::print (g, "-2.40", { mx + 273.0f, my + 50.0f + 147.0f, 87.0f, 40.0f }, 26.0f, juce::Colour (0xff8b0000).withAlpha (0.7f), juce::Justification::centred, 0.0f);
        const bool left = mx < 500.0f;
        // The glow layers are drawn at 0.6 opacity, so the needles and readings beneath stay
        // visible.
        if (variant == 0)
        {
            c.draw (left ? "K507_VU_overload_L_mid.png" : "K507_VU_overload_R_mid.png", 0, 1, { mx, my + 50.0f, 404, 203 }, 0.6f);
            c.draw (left ? "K507_VU_overload_L_high.png" : "K507_VU_overload_R_high.png", 0, 1, { mx, my + 50.0f, 404, 203 }, 0.6f);
        }
        else if (thru)
        {
            // The unlit lamp goes on both meters and the lit one over it on the left only, so one
            // picture shows both states.
            c.draw ("K507_VU_overload_LED_OFF.png", 0, 1, { mx + 335.3f, my + 50.0f + 26.4f, 40.4f, 40.4f });
            if (left)
                c.draw ("K507_VU_overload_LED_ON.png", 0, 1, { mx + 335.3f, my + 50.0f + 26.4f, 40.4f, 40.4f });
        }
    }
    c.draw ("K507_KNsmlVU.png", 40, 81, { 781, my + 210, 30, 30 });
    c.draw ("K507_LED_BTN_lock_IO.png", 1, 2, { 764, my + 463, 66, 40 });
    // Frame 75 of 151 is the middle one (0 to 150), as 60 is of 121 and 40 of 81.
    c.knobAt ("K507_KNBIG_IN.png", 75, 151, 481, my + 277);
    c.knobAt ("K507_KNBIG_OUT.png", 75, 151, 939, my + 277);
    for (auto [x, y] : { std::pair<float, float> (60, 85), { 255, 85 }, { 60, 268 }, { 255, 268 } })
    {
        c.draw (variant == 1 ? "K507_LED_M_CB_BTN.png" : "K507_LED_M_BTN.png", bypassed ? 0 : 1, 2, { x, my + y, 120, 34 });
        // Only the left column, at x = 60, passes the test; those two buttons get the orange layer
        // on top.
        if (variant == 0 && x < 100.0f)
            c.draw ("K507_LED_BTN_orange.png", 0, 1, { x, my + y, 120, 34 });
    }
    c.knobAt ("K507_KNsml_LO.png", 60, 121, 101, my + 140);
    c.knobAt ("K507_KNsml_HI.png", 60, 121, 245, my + 140);
    c.knobAt ("K507_KNsml_LO.png", 60, 121, 101, my + 322);
    c.knobAt ("K507_KNsml_HI.png", 60, 121, 245, my + 322);
    c.draw ("K507_SWITCH.png", 0, 2, { 206.9f, my + 167.4f, 29.7f, 36.9f });
    // Lights TAPE, 900 and 30 with the defaults only; the bypassed variant shows them at frame 0
    // too.
    const int lit = variant == 0 ? 1 : 0;
    c.draw ("K507_BTN_TAPE.png", lit, 2, { 734, my + 273, 118, 95 });
    c.draw ("K507_BTN_THRU.png", thru ? 1 : 0, 2, { 734, my + 368, 118, 95 });
    c.draw ("K507_BTN_900.png", lit, 2, { 1266, my + 139, 102.5f, 101 });
    c.draw ("K507_BTN_456.png", 0, 2, { 1368.5f, my + 139, 102.5f, 101 });
    c.draw ("K507_BTN_15.png", 0, 2, { 1266, my + 320, 102.5f, 101 });
    c.draw ("K507_BTN_30.png", lit, 2, { 1368.5f, my + 320, 102.5f, 101 });
    c.draw ("K507_KNsml_SCREW.png", 0, 140, { 1242, my + 464, 34, 34 });
    if (variant != 0)
        c.draw ("K507_KNsml_SCREW_OVERLAP.png", 0, 1, { 1242, my + 464, 34, 34 });
    else
        c.draw ("K507_X_overlay_HISS.png", 0, 1, { 1244, my + 450, 30, 13 });
    c.draw ("K507_XPND_REELS.png", 1, 2, { 776, my + 6, 39, 31 });

    // Lower bar.
    const float by = 1220.0f;
    // Starts at 1220 while the main panel runs to 712 + 510 = 1222, so it covers that panel's last
    // two rows. It ends at 1220 + 354 = 1574, the bottom of the image.
    c.draw ("_K507_background_lowfx.png", 0, 1, { 0, by, 1568, 354 });
    c.draw ("K507_LED_L_BTN.png", 0, 2, { 138, by + 48, 200, 35 });
    c.draw ("K507_LED_L_BTN.png", 1, 2, { 407, by + 48, 200, 35 });
    c.draw ("K507_LED_L_BTN.png", 0, 2, { 1054, by + 48, 200, 35 });
    c.knobAt ("K507_KNsmlFX1.png", 60, 121, 148, by + 155);
    c.draw ("K507_BTN_FX.png", 0, 2, { 292, by + 150, 102, 102 });
    c.knobAt ("K507_KNsmlFX2.png", 12, 121, 440, by + 155);
    c.draw ("K507_SWITCH_FX.png", 1, 2, { 563.9f, by + 186.1f, 29.7f, 38.2f });
    c.knobAt ("K507_KNsmlFX2.png", 12, 121, 615, by + 155);
    c.knobAt ("K507_KNsmlFX3.png", 0, 121, 877, by + 155);
    c.knobAt ("K507_KNsmlFX3.png", 0, 121, 1034, by + 155);
    c.knobAt ("K507_KNsmlFX4.png", 60, 121, 1189, by + 155);
    c.draw ("K507_KNsml_SCREW.png", 0, 140, { 877, by + 48, 34, 34 });
    // The last frame of the strip, where the screw before it shows the first.
    c.draw ("K507_KNsml_SCREW.png", 139, 140, { 1382, by + 48, 34, 34 });
    for (int row = 0; row < 3; ++row)
        c.draw ("K507_LED_L_BTN.png", row == 1 ? 1 : 0, 2, { 1345, by + 148 + 40.0f * (float) row, 228, 40 });
    c.draw ("K507_XPND_FX.png", 1, 2, { 776, 1574 - 34, 39, 31 });
    // Dims the bar's controls, so it must follow them. It ends at about y = 1531.5, above the
    // expand button at 1540, and S_button is drawn afterwards at full strength.
    if (thru)
    {
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRect (juce::Rectangle<float> (1568 * 0.05f, by, 1568 * 0.9f, 354 * 0.88f));
    }
    c.draw ("S_button.png", 0, 2, { 1498, 1574 - 32, 65, 32 });
    return image;
}
