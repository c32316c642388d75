/*
 * Draws button images, each a strip of equally sized states that stack builds by calling a lambda
 * once per state index. The icon functions choose the cell size and the number of states, and the
 * helpers above them share the work: key paints the background, strokeGlyph and textGlyph put the
 * symbol on it. Drawing runs from back to front, so the key has to come before its glyph and the
 * glow before the crisp line. In plain on/off icons state 0 is off and state 1 is lit; the stage
 * strip and the two A/B icons give their indices other meanings.
 */
#include "ArtGeometry.h"
#include "ArtKit.h"
#include "Artwork.h"

namespace artwork
{
using namespace art;

namespace
{
    // The rgb part of glyphOn, ffb23e, is repeated in the rims of lit keys with a lower alpha
    // (0x59 or 0x80), so a new accent colour has to be changed there too.
    const Colour glyphOff (0xffa3a8ae);
    const Colour glyphOn (0xffffb23e);

    Colour glyph (bool on) { return on ? glyphOn : glyphOff; }

    /** The key every top-bar button sits on. */
    void key (Graphics& g, Rectangle<float> r, bool on)
    {
        // The inset leaves room inside the cell for the shadow: a 60 x 38 cell gets a 56 x 32 key.
        const auto k = r.reduced (2.0f, 3.0f);
        juce::Path p;
        p.addRoundedRectangle (k, 6.0f);
        shadow (g, p, 3.0f, { 0, 1 }, 0.7f);
        g.setGradientFill (juce::ColourGradient::vertical (on ? Colour (0xff3b3a37) : Colour (0xff34363a), k.getY(),
                                                           on ? Colour (0xff1e1d1b) : Colour (0xff1a1b1d), k.getBottom()));
        g.fillPath (p);
        // The one-pixel rim runs half a pixel inside the edge, so the whole stroke lies on the key
        // and none of it spills onto the shadow.
        g.setColour (Colour (on ? 0x59ffb23e : 0x26ffffff));
        g.drawRoundedRectangle (k.reduced (0.5f), 6.0f, 1.0f);
    }

    void strokeGlyph (Graphics& g, const juce::Path& p, bool on, float thickness)
    {
        const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        if (on)
        {
            // A drop shadow fills the path it is given. The glyphs are open lines and rings, so
            // the glow is made from the outline of their stroke; taken from p itself it would fill
            // the inside of a ring.
            juce::Path outline;
            stroke.createStrokedPath (outline, p);
            juce::DropShadow (glyphOn.withAlpha (0.7f), 6, {}).drawForPath (g, outline);
        }
        g.setColour (glyph (on));
        g.strokePath (p, stroke);
    }

    void textGlyph (Graphics& g, const String& text, Rectangle<float> r, float height, bool on)
    {
        if (on)
        {
            // The glow needs the letters as a path, so the text is laid out a second time here.
            // Height, box, centring and the 0.06 spacing have to stay the same as in the print
            // call below, or the glow drifts away from the letters.
            juce::GlyphArrangement ga;
            ga.addFittedText (font (height).withExtraKerningFactor (0.06f), text, r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                              juce::Justification::centred, 1);
            juce::Path p;
            ga.createPath (p);
            juce::DropShadow (glyphOn.withAlpha (0.6f), 5, {}).drawForPath (g, p);
        }
        print (g, text, r, height, glyph (on), juce::Justification::centred, 0.06f);
    }

    // Covers icons with a plain off and on state. The draw callback receives the whole cell, not
    // the smaller key, and paints over a key already in the matching state.
    Image twoStates (int w, int h, const std::function<void (Graphics&, Rectangle<float>, bool)>& draw)
    {
        return stack (w, h, 2, [&] (Graphics& g, int state) {
            const Rectangle<float> r (0.0f, 0.0f, (float) w, (float) h);
            key (g, r, state == 1);
            draw (g, r, state == 1);
        });
    }
}

Image bypassIcon()
{
    return twoStates (60, 38, [] (Graphics& g, Rectangle<float> r, bool on) {
        const auto c = r.getCentre();
        juce::Path p;
        // Angles run clockwise from twelve o'clock, so 35 to 325 degrees leaves a 70 degree gap at
        // the top. The ring spans y 11 to 29, and the bar, from y 9 to 18, passes through that
        // gap.
        p.addCentredArc (c.x, c.y + 1.0f, 9.0f, 9.0f, 0.0f, geom::radians (35.0f), geom::radians (325.0f), true);
        p.startNewSubPath (c.x, c.y - 10.0f);
        p.lineTo (c.x, c.y - 1.0f);
        strokeGlyph (g, p, on, 2.4f);
    });
}

Image phaseIcon()
{
    return twoStates (58, 38, [] (Graphics& g, Rectangle<float> r, bool on) {
        const auto c = r.getCentre();
        juce::Path p;
        p.addEllipse (c.x - 8.0f, c.y - 8.0f, 16.0f, 16.0f);
        // The slash runs from (19, 30) to (39, 8) and so sticks out of the circle at both ends
        // while staying on the key.
        p.startNewSubPath (c.x - 10.0f, c.y + 11.0f);
        p.lineTo (c.x + 10.0f, c.y - 11.0f);
        strokeGlyph (g, p, on, 2.2f);
    });
}

Image centreIcon()
{
    return twoStates (58, 38, [] (Graphics& g, Rectangle<float> r, bool on) {
        const auto c = r.getCentre();
        juce::Path p;
        // The circles cover x 15 to 31 and 27 to 43, overlapping by four pixels around the cell's
        // centre at 29.
        p.addEllipse (c.x - 14.0f, c.y - 8.0f, 16.0f, 16.0f);
        p.addEllipse (c.x - 2.0f, c.y - 8.0f, 16.0f, 16.0f);
        strokeGlyph (g, p, on, 2.0f);
    });
}

Image stageFocusStrip()
{
    // Three positions: the stereo stage drawn narrow, medium and wide, with its position lit.
    return stack (58, 38, 3, [] (Graphics& g, int position) {
        const Rectangle<float> r (0.0f, 0.0f, 58.0f, 38.0f);
        // All three positions are equal choices, so the key stays unlit and the small dot at the
        // bottom is what marks the current one.
        key (g, r, false);
        // Gives 6, 12 and 18 pixels either side of x 29 for positions 0, 1 and 2.
        const float half = 6.0f + 6.0f * (float) position;
        juce::Path stage;
        // The sign mirrors one bracket into the other: its ends lie three pixels inwards of x and
        // its middle bows outwards.
        for (float side : { -1.0f, 1.0f })
        {
            const float x = 29.0f + side * half;
            stage.startNewSubPath (x - side * 3.0f, 9.5f);
            stage.quadraticTo (x + side * 1.5f, 16.0f, x - side * 3.0f, 22.5f);
        }
        strokeGlyph (g, stage, false, 2.0f);
        g.setColour (glyphOff);
        g.fillEllipse (27.0f, 14.0f, 4.0f, 4.0f);
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (i == position ? glyphOn : Colour (0xff55595f));
            g.fillEllipse (21.0f + 7.0f * (float) i, 27.5f, 3.5f, 3.5f);
        }
    });
}

Image abSwitchIcon()
{
    return stack (96, 38, 2, [] (Graphics& g, int state) {
        const Rectangle<float> r (0.0f, 0.0f, 96.0f, 38.0f);
        // One side is active in either state, so the key is never lit; the lit letter tells which
        // side it is.
        key (g, r, false);
        textGlyph (g, "A", { 12.0f, 4.0f, 34.0f, 30.0f }, 21.0f, state == 0);
        textGlyph (g, "B", { 50.0f, 4.0f, 34.0f, 30.0f }, 21.0f, state == 1);
        g.setColour (Colour (0x40ffffff));
        g.drawLine (48.0f, 11.0f, 48.0f, 27.0f, 1.0f);
    });
}

Image abCopyIcon()
{
    // Slices 0 and 1 copy into B (while A is active), slices 2 and 3 into A.
    return stack (64, 38, 4, [] (Graphics& g, int state) {
        const Rectangle<float> r (0.0f, 0.0f, 64.0f, 38.0f);
        // The index holds two facts: odd slices are lit, and slices below 2 copy into B. Slice 3,
        // for example, is the lit copy from B to A.
        const bool on = (state % 2) == 1;
        key (g, r, on);
        const bool toB = state < 2;
        // The arrow points right in every slice; swapping the letters around it turns the
        // direction.
        textGlyph (g, toB ? "A" : "B", { 6.0f, 5.0f, 18.0f, 28.0f }, 15.0f, on);
        textGlyph (g, toB ? "B" : "A", { 40.0f, 5.0f, 18.0f, 28.0f }, 15.0f, on);
        juce::Path arrow;
        arrow.startNewSubPath (25.0f, 19.0f);
        arrow.lineTo (39.0f, 19.0f);
        arrow.startNewSubPath (34.0f, 14.5f);
        arrow.lineTo (39.0f, 19.0f);
        arrow.lineTo (34.0f, 23.5f);
        strokeGlyph (g, arrow, on, 1.8f);
    });
}

Image menuIcon()
{
    // Shown stretched to 62 x 38, so it is drawn in that space and squeezed to 46 wide.
    return stack (46, 38, 2, [] (Graphics& g, int state) {
        // The transform covers the key as well as the bars. Bars from x 21 to 41 land at about
        // 15.6 to 30.4 and return to their place when the image is shown 62 wide.
        g.addTransform (juce::AffineTransform::scale (46.0f / 62.0f, 1.0f));
        const Rectangle<float> r (0.0f, 0.0f, 62.0f, 38.0f);
        key (g, r, state == 1);
        juce::Path p;
        for (int i = 0; i < 3; ++i)
        {
            const float y = 12.5f + 6.5f * (float) i;
            p.startNewSubPath (21.0f, y);
            p.lineTo (41.0f, y);
        }
        strokeGlyph (g, p, state == 1, 2.2f);
    });
}

Image saveIcon (bool saveAs)
{
    return twoStates (70, 38, [saveAs] (Graphics& g, Rectangle<float> r, bool on) {
        textGlyph (g, saveAs ? "SAVE AS" : "SAVE", r.reduced (4.0f, 0.0f), 13.0f, on);
    });
}

Image arrowIcon (bool right)
{
    return stack (22, 38, 2, [right] (Graphics& g, int state) {
        const bool on = state == 1;
        // Drawn without key(), since the cell is just 22 wide: this key is 20 x 32, has no shadow
        // and keeps the same face in both states. The rim and the arrow alone show the lit state.
        const Rectangle<float> k (1.0f, 3.0f, 20.0f, 32.0f);
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff34363a), k.getY(), Colour (0xff1a1b1d), k.getBottom()));
        g.fillRoundedRectangle (k, 5.0f);
        g.setColour (Colour (on ? 0x59ffb23e : 0x26ffffff));
        g.drawRoundedRectangle (k.reduced (0.5f), 5.0f, 1.0f);
        juce::Path p;
        // Mirrors the arrow about x 11. For the right arrow the line runs (7.5, 13), (14.5, 19),
        // (7.5, 25), with the tip in the middle.
        const float dir = right ? 1.0f : -1.0f;
        p.startNewSubPath (11.0f - dir * 3.5f, 13.0f);
        p.lineTo (11.0f + dir * 3.5f, 19.0f);
        p.lineTo (11.0f - dir * 3.5f, 25.0f);
        strokeGlyph (g, p, on, 2.2f);
    });
}

Image stateButtonIcon()
{
    return stack (50, 24, 2, [] (Graphics& g, int state) {
        const bool on = state == 1;
        // A small key with its own margins, 8 at the sides and 2 above and below, which leave
        // space for the shadow. Its face is the same in both states; rim and letter change.
        const Rectangle<float> k (8.0f, 2.0f, 34.0f, 20.0f);
        juce::Path p;
        p.addRoundedRectangle (k, 4.0f);
        shadow (g, p, 2.0f, { 0, 1 }, 0.7f);
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff34363a), k.getY(), Colour (0xff151618), k.getBottom()));
        g.fillPath (p);
        g.setColour (Colour (on ? 0x80ffb23e : 0x33ffffff));
        g.drawRoundedRectangle (k.reduced (0.5f), 4.0f, 0.9f);
        textGlyph (g, "S", k, 13.0f, on);
    });
}
}
