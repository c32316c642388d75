/*
 * Draws knobs, trimmers, switches, lamps and buttons, mostly by handing a single ArtKit primitive
 * to stack. Rotary strips turn the frame number into a proportion from 0 to 1 and then into an
 * angle through geom::knobAngle, while the lamps read it as a state, with 1 as lit. screwOverlay,
 * ledOffRow and orangeDot are single images that repeat the position of a part drawn in another
 * strip, so those coordinates have to move together.
 */
#include "ArtGeometry.h"
#include "ArtKit.h"
#include "Artwork.h"

namespace artwork
{
using namespace art;

namespace
{
    // Divides by frames - 1 so that the last frame gives exactly 1: of 151 frames, frame 75 gives
    // 0.5 and frame 150 gives 1. A single frame gives 0 instead of dividing by zero.
    float proportionOf (int frame, int frames) { return frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f; }

    // Strokes two stacked V shapes around c. With h = 14 they lie 4.2 above and below c, and each
    // tip is 3.08 from its own middle line, upwards when up is set, because y grows downwards.
    void chevrons (Graphics& g, Point<float> c, float w, float h, bool up, Colour colour)
    {
        const float dir = up ? -1.0f : 1.0f; // towards the tips
        juce::Path p;
        for (int i = 0; i < 2; ++i)
        {
            const float y = c.y + (i == 0 ? -h * 0.3f : h * 0.3f);
            p.startNewSubPath (c.x - w * 0.5f, y - dir * h * 0.22f);
            p.lineTo (c.x, y + dir * h * 0.22f);
            p.lineTo (c.x + w * 0.5f, y - dir * h * 0.22f);
        }
        g.setColour (colour);
        g.strokePath (p, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

Image bigKnobStrip (uint32_t seed)
{
    return stack (160, 161, 151, [seed] (Graphics& g, int frame) {
        knob (g, { 80.0f, 78.0f }, 56.0f, geom::knobAngle (proportionOf (frame, 151)), seed);
    });
}

Image smallKnobStrip (int width, int height, int frames, uint32_t seed)
{
    return stack (width, height, frames, [=] (Graphics& g, int frame) {
        // The smaller side sets the radius, so a 93 by 91 frame gets 91 * 0.335, about 30.5, and
        // the knob keeps its relative margin across the slightly different sizes.
        const float r = (float) juce::jmin (width, height) * 0.335f;
        knob (g, { (float) width * 0.5f, (float) height * 0.5f - 1.5f }, r, geom::knobAngle (proportionOf (frame, frames)), seed);
    });
}

Image screwStrip()
{
    return stack (34, 34, 140, [] (Graphics& g, int frame) {
        trimScrew (g, { 17.0f, 16.5f }, 13.0f, geom::knobAngle (proportionOf (frame, 140)), false);
    });
}

Image screwOverlay()
{
    // Shown while the trimmer sits at exactly 0 (Hiss off): the head looks dull and unlit.
    auto image = newImage (34, 34);
    Graphics g (image);
    g.setColour (Colour (0x8c000000));
    // The same circle as the screw in screwStrip: centre 17, 16.5 with radius 13 spans 4 to 30
    // across and 3.5 to 29.5 down.
    g.fillEllipse (4.0f, 3.5f, 26.0f, 26.0f);
    return image;
}

Image vuScrewStrip()
{
    return stack (30, 30, 81, [] (Graphics& g, int frame) {
        trimScrew (g, { 15.0f, 15.0f }, 11.5f, geom::knobAngle (proportionOf (frame, 81)), true);
    });
}

Image toggleStrip (int width)
{
    return stack (width, 36, 2, [width] (Graphics& g, int frame) {
        toggleSwitch (g, { 0.0f, 0.0f, (float) width, 36.0f }, frame == 1);
    });
}

Image ledButton (bool large, bool colourBlind)
{
    const int width = large ? 200 : 120;
    // The lens lies inside every hit area the panels give these lamps: the left 35 % of the
    // delay-speed rows (large) and the overlap of the left- and right-trimmed switches (small).
    const Rectangle<float> lensArea = large ? Rectangle<float> (9.0f, 7.0f, 54.0f, 21.0f)
                                            : Rectangle<float> (41.0f, 7.0f, 44.0f, 21.0f);
    const auto offColour = colourBlind ? cbMagenta : lampRed;
    const auto onColour = colourBlind ? cbCyan : lampGreen;
    return stack (width, 35, 2, [=] (Graphics& g, int state) {
        // State 0 still glows at 0.32 in its own hue, so off reads as a dim lamp. The look without
        // any glow comes from ledOffRow.
        lens (g, lensArea, state == 1 ? onColour : offColour, state == 1 ? 1.0f : 0.32f);
    });
}

Image ledOffRow()
{
    auto image = newImage (200, 35);
    Graphics g (image);
    // The rectangle of the large lens in ledButton, so this image lines up with both of its
    // states.
    lens (g, { 9.0f, 7.0f, 54.0f, 21.0f }, Colour (0xff55504a), 0.0f);
    return image;
}

Image orangeDot()
{
    auto image = newImage (120, 35);
    Graphics g (image);
    // This is the centre of the small lens in ledButton: 41 + 44 / 2 is 63 and 7 + 21 / 2 is 17.5.
    const Point<float> c (63.0f, 17.5f);
    juce::Path dot;
    dot.addEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f);
    juce::DropShadow (Colour (0xccff8a00), 6, {}).drawForPath (g, dot);
    g.setGradientFill (juce::ColourGradient (Colour (0xffffe0a0), c.x - 1.5f, c.y - 2.0f, Colour (0xffff7a00), c.x + 5.0f, c.y + 5.0f, true));
    g.fillPath (dot);
    return image;
}

Image lampPair (const juce::String& text, int width, int height)
{
    const int half = height / 2;
    // In the catalogue the 118-pixel buttons carry four-letter words and get the smaller type;
    // those 101 or 102 wide hold two or three digits.
    const float textHeight = width > 110 ? 25.0f : 30.0f;
    return stack (width, half, 2, [=] (Graphics& g, int state) {
        lampButton (g, Rectangle<float> (0.0f, 0.0f, (float) width, (float) half).reduced (8.0f, 8.0f), text, amber,
                    state == 1, textHeight);
    });
}

Image linkButton()
{
    return stack (66, 40, 2, [] (Graphics& g, int state) {
        const Rectangle<float> body (7.0f, 5.0f, 52.0f, 30.0f);
        juce::Path key;
        key.addRoundedRectangle (body, 6.0f);
        shadow (g, key, 3.0f, { 0, 2 }, 0.55f);
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff3a3b3e), body.getY(), Colour (0xff161718), body.getBottom()));
        g.fillPath (key);
        g.setColour (Colour (0x40ffffff));
        g.drawRoundedRectangle (body.reduced (0.6f), 6.0f, 0.9f);

        const bool on = state == 1;
        const auto colour = on ? amber : Colour (0xff8a8c90);
        // Two links around the origin, turned and moved onto the key before anything is drawn:
        // the glow must lie under the links, not at the image's corner.
        juce::Path chain;
        chain.addRoundedRectangle (-13.0f, -5.5f, 16.0f, 11.0f, 5.5f);
        chain.addRoundedRectangle (-3.0f, -5.5f, 16.0f, 11.0f, 5.5f);
        // The rotation comes first, while the links still straddle the origin, so they turn on the
        // spot. The translation then carries them to 33, 20; in the other order they would swing
        // away from the key.
        chain.applyTransform (juce::AffineTransform::rotation (geom::radians (-28.0f)).translated (body.getCentre()));
        if (on)
            juce::DropShadow (amber.withAlpha (0.8f), 6, {}).drawForPath (g, chain.createPathWithRoundedCorners (0.0f));
        g.setColour (colour);
        g.strokePath (chain, juce::PathStrokeType (2.4f));
    });
}

Image flangeButton()
{
    return stack (102, 102, 2, [] (Graphics& g, int state) {
        // The margin of 9 on each side equals lampButton's default glowRadius.
        lampButton (g, { 9.0f, 9.0f, 84.0f, 84.0f }, "FLANGE", amber, state == 1, 16.0f);
    });
}

Image expandToggle (bool upFirst)
{
    return stack (33, 26, 2, [upFirst] (Graphics& g, int state) {
        const Rectangle<float> tab (1.5f, 1.5f, 30.0f, 23.0f);
        juce::Path p;
        p.addRoundedRectangle (tab, 5.0f);
        shadow (g, p, 2.5f, { 0, 1 }, 0.6f);
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff2f3033), tab.getY(), Colour (0xff121314), tab.getBottom()));
        g.fillPath (p);
        g.setColour (Colour (0x59ffffff));
        g.drawRoundedRectangle (tab.reduced (0.5f), 5.0f, 0.8f);
        // With upFirst set, state 0 gives true == true, so up, and state 1 gives false == true, so
        // down. With it clear the two swap.
        const bool up = (state == 0) == upFirst;
        chevrons (g, tab.getCentre(), 13.0f, 14.0f, up, Colour (0xffd7d9dc));
    });
}
}
