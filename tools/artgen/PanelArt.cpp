/*
 * Paints the fixed artwork of the panel: the main background, the top, wood and lower bar strips,
 * the lit hiss lamp and the logo. The public functions create an image of fixed size and fill it
 * from back to front, so a later call covers an earlier one and the order of calls matters. Small
 * helpers draw the repeated parts, such as scales, plates and labels, around a point given in
 * pixels of the image. The lower bar takes its wood from woodStrip, and the lit lamp has the size
 * of the dim lens in the main background, so those pairs have to change together.
 */
#include "ArtGeometry.h"
#include "ArtKit.h"
#include "Artwork.h"

namespace artwork
{
using namespace art;

namespace
{
    const Colour aluminium (0xffc3c6c9);
    constexpr uint32_t woodSeed = 0x7a11u;
    constexpr float nameHeight = 19.0f;
    constexpr float barNameHeight = 16.0f;
    constexpr float scaleHeight = 15.0f;

    // Engraves text centred on a point; the label box grows with the text height.
    void name (Graphics& g, const String& text, Point<float> centre, float height = nameHeight)
    {
        engrave (g, text, labelBox (centre, height * 0.6f, 200.0f), height);
    }

    // Engraves text that ends or starts at the anchor, level with its middle. Right-justified text
    // at x = 96 gets a box from -104 to 96; without the right flag the box starts at the anchor,
    // so centred text would land 100 px to its right. Vertical centring is added here, so callers
    // pass the horizontal flag only.
    void nameAt (Graphics& g, const String& text, Point<float> anchor, juce::Justification just, float height)
    {
        const float w = 200.0f;
        const float x = just.testFlags (juce::Justification::right) ? anchor.x - w : anchor.x;
        engrave (g, text, { x, anchor.y - height, w, height * 2.0f }, height, juce::Justification (just.getFlags() | juce::Justification::verticallyCentred));
    }

    /** Ticks and end labels of a knob's scale. */
    void knobScale (Graphics& g, Point<float> c, float r, const char* low, const char* mid, const char* high)
    {
        // The faint ticks go first so that the longer, stronger ones lie on top. For r = 31 both
        // sets start at radius 36 and reach 41 and 44.
        knobTicks (g, c, r + 5.0f, r + 10.0f, 11, 1.1f, ink.withAlpha (0.75f));
        knobTicks (g, c, r + 5.0f, r + 13.0f, 3, 1.8f, ink);
        // The labels sit at the start, middle and end of the travel. They are plain text, so
        // nothing ties them to the range of the control they describe.
        knobLabel (g, c, r + 22.0f, 0.0f, low, scaleHeight);
        knobLabel (g, c, r + 22.0f, 0.5f, mid, scaleHeight);
        knobLabel (g, c, r + 22.0f, 1.0f, high, scaleHeight);
    }

    // Marks -18 to +18 dB in steps of 3, which makes 13 ticks, 7 of them long and labelled. The
    // angle goes through gainProportion and then knobAngle, so the ticks follow that mapping and
    // not an even spacing worked out here.
    void gainScale (Graphics& g, Point<float> c)
    {
        for (int db = -18; db <= 18; db += 3)
        {
            const float a = geom::knobAngle (geom::gainProportion ((float) db));
            // The remainder also works below zero: -12 gives 0 and is major, -15 gives -3 and is
            // minor.
            const bool major = db % 6 == 0;
            g.setColour (major ? ink : ink.withAlpha (0.75f));
            g.drawLine (juce::Line<float> (polar (c, 62.0f, a), polar (c, major ? 72.0f : 68.0f, a)), major ? 2.0f : 1.2f);
            if (major)
            {
                // String supplies the minus sign but no plus, so the plus is added by hand and 0
                // stays bare.
                const String text = db > 0 ? "+" + String (db) : String (db);
                engrave (g, text, labelBox (polar (c, 87.0f, a), 9.0f, 60.0f), 16.0f, juce::Justification::centred, 0.0f);
            }
        }
    }

    // Marks just the two ends of the travel, for the small controls that have no room for a full
    // scale.
    void screwScale (Graphics& g, Point<float> c)
    {
        for (float p : { 0.0f, 1.0f })
        {
            const float a = geom::knobAngle (p);
            g.setColour (ink);
            g.drawLine (juce::Line<float> (polar (c, 17.0f, a), polar (c, 23.0f, a)), 1.6f);
        }
    }

    // A dark recess. The pale copy one pixel lower is drawn first, so only a thin light rim of it
    // shows under the bottom edge.
    void plate (Graphics& g, Rectangle<float> r)
    {
        g.setColour (Colour (0x80ffffff));
        g.fillRoundedRectangle (r.translated (0.0f, 1.0f), 5.0f);
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff2a2b2e), r.getY(), Colour (0xff3e4044), r.getBottom()));
        g.fillRoundedRectangle (r, 5.0f);
    }

    // Shades the top 7 and bottom 6 rows of a metal plate. The height is that of the plate, which
    // can be less than that of the image, as in the lower bar.
    void plateEdges (Graphics& g, int width, int height)
    {
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0x66000000), 0.0f, Colour (0x00000000), 7.0f));
        g.fillRect (0, 0, width, 7);
        g.setColour (Colour (0x99ffffff));
        // At y = 0.5 a line one pixel thick fills exactly the first row. It follows the shadow so
        // that it stays bright.
        g.drawLine (0.0f, 0.5f, (float) width, 0.5f, 1.0f);
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0x00000000), (float) height - 6.0f, Colour (0x73000000), (float) height));
        g.fillRect (0, height - 6, width, 6);
    }

    /** A small engraved reel, the machine's mark, between the sections of the lower bar. */
    void emblem (Graphics& g, Point<float> c)
    {
        const float r = 30.0f;
        juce::Path mark;
        mark.addEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
        for (int i = 0; i < 3; ++i)
        {
            juce::Path w;
            // The three windows are 120 degrees apart, about 2.09 radians. Each spans 1.4 at its
            // outer edge, which leaves spokes of about 0.69 between them.
            const float a = (float) i * 2.0f * geom::pi / 3.0f;
            w.addCentredArc (c.x, c.y, r * 0.8f, r * 0.8f, 0.0f, a - 0.7f, a + 0.7f, true);
            // The inner arc runs backwards and continues the same subpath, so the outline goes
            // round the window without crossing itself.
            w.addCentredArc (c.x, c.y, r * 0.34f, r * 0.34f, 0.0f, a + 0.45f, a - 0.45f, false);
            w.closeSubPath();
            mark.addPath (w);
        }
        mark.setUsingNonZeroWinding (false);
        g.setColour (Colour (0x80ffffff));
        // The light copy, shifted right and down, goes under the dark line and makes it look cut
        // into the metal.
        g.strokePath (mark, juce::PathStrokeType (1.2f), juce::AffineTransform::translation (0.7f, 0.9f));
        g.setColour (ink.withAlpha (0.55f));
        g.strokePath (mark, juce::PathStrokeType (1.2f));
        engrave (g, "K507", labelBox ({ c.x, c.y + r + 20.0f }, 8.0f, 120.0f), 15.0f, juce::Justification::centred, 0.3f);
        engrave (g, "VQH TAPE", labelBox ({ c.x, c.y + r + 40.0f }, 6.0f, 120.0f), 11.0f, juce::Justification::centred, 0.35f);
    }
}

// Draws the main panel in layers: metal, edge shading and screws first, then section by section
// the grooves, scales and text. Positions are written out by hand, so moving a control means
// moving its scale, its name and any plate together.
Image mainBackground()
{
    auto image = newImage (1568, 510);
    // The texture is applied to the image itself and covers its whole area, so it has to come
    // before anything drawn through the Graphics object.
    brushedMetal (image, { 0, 0, 1568, 510 }, aluminium, 0.045f, 0x1e507u);
    Graphics g (image);
    plateEdges (g, 1568, 510);

    for (auto p : { Point<float> (22, 24), Point<float> (1546, 24), Point<float> (22, 486), Point<float> (1546, 486) })
        screw (g, p, 9.0f, 0.6f);

    // Shelving and bias section.
    groove (g, { 30.0f, 56.0f, 354.0f, 404.0f }, 10.0f);
    nameAt (g, "LS", { 96.0f, 102.5f }, juce::Justification::right, nameHeight);
    nameAt (g, "HS", { 345.0f, 102.5f }, juce::Justification::left, nameHeight);
    name (g, "SHLF POS", { 221.75f, 100.0f }, 15.0f);
    name (g, "ON", { 221.75f, 153.0f }, 13.0f);
    name (g, "OFF", { 221.75f, 219.0f }, 13.0f);
    // The plate spans y from 164 to 208, between the ON label above it and the OFF label below it.
    plate (g, { 204.0f, 164.0f, 35.0f, 44.0f });
    knobScale (g, { 147.5f, 184.0f }, 31.0f, "-10", "0", "+10");
    knobScale (g, { 291.0f, 183.5f }, 31.0f, "-10", "0", "+10");
    name (g, "GAIN", { 147.5f, 243.0f });
    name (g, "GAIN", { 291.0f, 243.0f });

    // These labels take two lines, so they are engraved as two texts 17 px apart.
    nameAt (g, "BIAS", { 96.0f, 277.0f }, juce::Justification::right, 15.0f);
    nameAt (g, "LO", { 96.0f, 294.0f }, juce::Justification::right, 15.0f);
    nameAt (g, "BIAS", { 345.0f, 277.0f }, juce::Justification::left, 15.0f);
    nameAt (g, "HI", { 345.0f, 294.0f }, juce::Justification::left, 15.0f);
    knobScale (g, { 147.5f, 366.0f }, 31.0f, "-10", "0", "+10");
    knobScale (g, { 291.0f, 365.5f }, 31.0f, "-10", "0", "+10");
    name (g, "RANGE", { 147.5f, 425.0f });
    name (g, "RANGE", { 291.0f, 425.0f });
    engrave (g, "QUORIN VELMONT", { 48.0f, 476.0f, 300.0f, 24.0f }, 13.0f, juce::Justification::centredLeft, 0.3f);

    // Meters.
    meterHousing (g);
    // The same face is drawn twice by moving the origin. setOrigin adds to the current origin, so
    // without the restore the second meter would land at (1188, 100) and everything after it would
    // be shifted too.
    for (auto origin : { Point<int> (392, 50), Point<int> (796, 50) })
    {
        g.saveState();
        g.setOrigin (origin);
        meterFace (g, false, true);
        g.restoreState();
    }

    // Input, output, tape mode and the link between the gains.
    gainScale (g, { 561.0f, 355.0f });
    gainScale (g, { 1019.0f, 355.0f });
    name (g, "INPUT", { 561.0f, 456.0f });
    name (g, "OUTPUT", { 1019.0f, 456.0f });
    groove (g, { 728.0f, 268.0f, 130.0f, 194.0f }, 8.0f);
    nameAt (g, "LINK", { 758.0f, 483.0f }, juce::Justification::right, 15.0f);
    g.setColour (ink.withAlpha (0.55f));
    // The two rules stop at x = 712 and x = 834, which leaves a gap for the LINK text, ending at
    // 758, and some room to its right.
    g.drawLine (640.0f, 483.0f, 712.0f, 483.0f, 1.2f);
    g.drawLine (834.0f, 483.0f, 938.0f, 483.0f, 1.2f);

    // Name plate, tape formula and speed, hiss.
    const Rectangle<float> badge (1262.0f, 40.0f, 213.0f, 52.0f);
    // Three rounded rectangles are stacked here. The rim is 2 px larger than the face on each
    // side, and the pale one beneath it is shifted down by 1 px, so just a line of light shows
    // below the rim.
    g.setColour (Colour (0x90ffffff));
    g.fillRoundedRectangle (badge.expanded (2.0f).translated (0.0f, 1.0f), 8.0f);
    g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff8c8f93), badge.getY() - 2.0f, Colour (0xff3b3d40), badge.getBottom() + 2.0f));
    g.fillRoundedRectangle (badge.expanded (2.0f), 8.0f);
    g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff202123), badge.getY(), Colour (0xff0d0d0e), badge.getBottom()));
    g.fillRoundedRectangle (badge, 7.0f);
    print (g, "K507 VQH Tape", badge, 24.0f, Colour (0xffe2e4e7), juce::Justification::centred, 0.03f);

    // The headings and grooves of this column share the centre of the badge: 1262 + 213 / 2 =
    // 1368.5.
    name (g, "FORMULA", { 1368.5f, 122.0f }, 17.0f);
    groove (g, { 1262.0f, 136.0f, 213.0f, 107.0f }, 8.0f);
    name (g, "IPS", { 1368.5f, 303.0f }, 17.0f);
    groove (g, { 1262.0f, 317.0f, 213.0f, 107.0f }, 8.0f);

    // The dim state of the lamp. hissLamp draws the same 30 by 13 lens at full strength, so it
    // fits exactly over this one at (1244, 450).
    lens (g, { 1244.0f, 450.0f, 30.0f, 13.0f }, amber, 0.15f);
    // Centred under the lamp, as 1244 + 15 = 1259.
    screwScale (g, { 1259.0f, 480.5f });
    nameAt (g, "HISS", { 1290.0f, 481.0f }, juce::Justification::left, 17.0f);
    return image;
}

// A dark metal strip with a bright first row, a shadow over the last ten rows and four dividers.
Image topStrip()
{
    auto image = newImage (1568, 50);
    brushedMetal (image, { 0, 0, 1568, 50 }, Colour (0xff26272a), 0.05f, 0x70bu);
    Graphics g (image);
    g.setColour (Colour (0x26ffffff));
    g.drawLine (0.0f, 0.5f, 1568.0f, 0.5f, 1.0f);
    g.setGradientFill (juce::ColourGradient::vertical (Colour (0x00000000), 40.0f, Colour (0x99000000), 50.0f));
    g.fillRect (0, 40, 1568, 10);
    // A dark line with a faint light one directly to its right reads as a narrow groove.
    for (float x : { 262.0f, 1086.0f, 1274.0f, 1490.0f })
    {
        g.setColour (Colour (0x66000000));
        g.drawLine (x, 12.0f, x, 42.0f, 1.0f);
        g.setColour (Colour (0x1affffff));
        g.drawLine (x + 1.0f, 12.0f, x + 1.0f, 42.0f, 1.0f);
    }
    return image;
}

// Paints the walnut strip, lit along its first row and shaded over its last eight.
// lowerBarBackground copies the finished strip, so a change here shows in both images.
Image woodStrip()
{
    auto image = newImage (1568, 40);
    walnut (image, { 0, 0, 1568, 40 }, woodSeed);
    Graphics g (image);
    g.setColour (Colour (0x40ffd9b0));
    g.drawLine (0.0f, 0.5f, 1568.0f, 0.5f, 1.0f);
    g.setGradientFill (juce::ColourGradient::vertical (Colour (0x00000000), 32.0f, Colour (0x80000000), 40.0f));
    g.fillRect (0, 32, 1568, 8);
    return image;
}

// Draws 314 rows of metal and 40 rows of wood below them, 354 in all. The three sections follow
// from left to right, with the emblem in the gap before the last.
Image lowerBarBackground()
{
    auto image = newImage (1568, 354);
    brushedMetal (image, { 0, 0, 1568, 314 }, aluminium, 0.045f, 0xb0a7u);
    // The bar ends in the same walnut as the strip that shows when it is closed.
    auto wood = woodStrip();
    {
        // This Graphics object lives in its own scope, so it is gone before the next one opens on
        // the same image.
        Graphics w (image);
        w.drawImageAt (wood, 0, 314);
    }
    Graphics g (image);
    // Passing 314 puts the bottom shading at the edge of the metal and leaves the wood alone.
    plateEdges (g, 1568, 314);
    for (auto p : { Point<float> (18, 20), Point<float> (1550, 20), Point<float> (18, 294), Point<float> (1550, 294) })
        screw (g, p, 8.0f, 0.2f);

    // Lo-fi.
    groove (g, { 118.0f, 32.0f, 160.0f, 262.0f }, 10.0f);
    nameAt (g, "LO-FI", { 210.0f, 65.5f }, juce::Justification::left, 17.0f);
    knobScale (g, { 193.5f, 198.5f }, 30.0f, "-10", "0", "+10");
    name (g, "RANGE", { 193.5f, 272.0f }, barNameHeight);

    // Modulation.
    groove (g, { 284.0f, 32.0f, 434.0f, 262.0f }, 10.0f);
    nameAt (g, "MODULATION", { 481.0f, 65.5f }, juce::Justification::left, 17.0f);
    knobScale (g, { 485.0f, 198.5f }, 30.0f, "0", "50", "100");
    name (g, "WOW", { 485.0f, 272.0f }, barNameHeight);
    name (g, "SLOW", { 578.75f, 170.0f }, 14.0f);
    name (g, "FAST", { 578.75f, 240.0f }, 14.0f);
    // The plate for the mode switch, between the SLOW and FAST labels.
    plate (g, { 561.0f, 183.0f, 36.0f, 44.0f });
    name (g, "MOD. MODE", { 578.75f, 272.0f }, barNameHeight);
    knobScale (g, { 660.0f, 198.5f }, 30.0f, "0", "50", "100");
    name (g, "FLUTTER", { 660.0f, 272.0f }, barNameHeight);

    // Midway between the grooves, which end at 284 + 434 = 718 and start again at 826: (718 + 826)
    // / 2 = 772.
    emblem (g, { 772.0f, 160.0f });

    // Tape delay.
    groove (g, { 826.0f, 32.0f, 730.0f, 262.0f }, 10.0f);
    // The two filter scales have their names 26 px to the right of their centres.
    screwScale (g, { 894.0f, 64.5f });
    nameAt (g, "HP", { 920.0f, 64.5f }, juce::Justification::left, barNameHeight);
    nameAt (g, "DLY", { 1128.0f, 65.5f }, juce::Justification::left, 17.0f);
    screwScale (g, { 1399.0f, 64.5f });
    nameAt (g, "LP", { 1425.0f, 64.5f }, juce::Justification::left, barNameHeight);
    knobScale (g, { 921.5f, 198.5f }, 30.0f, "0", "50", "100");
    name (g, "FB", { 921.5f, 272.0f }, barNameHeight);
    knobScale (g, { 1078.5f, 198.5f }, 30.0f, "0", "5", "10");
    name (g, "OFFSET", { 1078.5f, 272.0f }, barNameHeight);
    knobScale (g, { 1234.5f, 198.5f }, 30.0f, "0", "50", "100");
    name (g, "BLEND", { 1234.5f, 272.0f }, barNameHeight);
    // Three labels 40 px apart, one per tape speed, with a common left edge.
    nameAt (g, "7.5 IPS", { 1428.0f, 168.0f }, juce::Justification::left, barNameHeight);
    nameAt (g, "15 IPS", { 1428.0f, 208.0f }, juce::Justification::left, barNameHeight);
    nameAt (g, "30 IPS", { 1428.0f, 248.0f }, juce::Justification::left, barNameHeight);

    // A dark seam over the last two rows of metal, where the wood begins. It comes after the edge
    // shading so that it covers it.
    g.setColour (Colour (0xff0c0b0a));
    g.fillRect (0, 312, 1568, 2);
    return image;
}

// The lit hiss lamp alone on its image, with no panel around it.
Image hissLamp()
{
    auto image = newImage (30, 13);
    Graphics g (image);
    lens (g, { 0.0f, 0.0f, 30.0f, 13.0f }, amber, 1.0f);
    return image;
}

// Draws a 512 px tile with a 16 px margin, a reel on it and two lines of text below the reel.
Image logo()
{
    auto image = newImage (512, 512);
    Graphics g (image);
    const Rectangle<float> tile (16.0f, 16.0f, 480.0f, 480.0f);
    g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff2a2c2f), tile.getY(), Colour (0xff0f1011), tile.getBottom()));
    g.fillRoundedRectangle (tile, 64.0f);
    g.setColour (Colour (0x40ffffff));
    // Drawn 1.5 px inside the tile, the 2 px stroke stays within its edge instead of straddling
    // it.
    g.drawRoundedRectangle (tile.reduced (1.5f), 63.0f, 2.0f);

    // A reel seen from the front, with a tape pack.
    const Point<float> c (256.0f, 214.0f);
    const float r = 150.0f;
    // The tape pack goes under the flange and shows through the windows. Its radius is 117 and the
    // windows reach from 48 to 126, so a narrow ring of the tile stays visible outside the tape.
    g.setColour (Colour (0xff3d2a1c));
    g.fillEllipse (c.x - r * 0.78f, c.y - r * 0.78f, r * 1.56f, r * 1.56f);
    juce::Path flange;
    flange.addEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    for (int i = 0; i < 3; ++i)
    {
        juce::Path w;
        const float a = (float) i * 2.0f * geom::pi / 3.0f;
        w.addCentredArc (c.x, c.y, r * 0.84f, r * 0.84f, 0.0f, a - 0.68f, a + 0.68f, true);
        w.addCentredArc (c.x, c.y, r * 0.32f, r * 0.32f, 0.0f, a + 0.45f, a - 0.45f, false);
        w.closeSubPath();
        flange.addPath (w.createPathWithRoundedCorners (8.0f));
    }
    // Even-odd filling turns the windows into holes, because a point there lies inside both the
    // disc and a window.
    flange.setUsingNonZeroWinding (false);
    juce::ColourGradient metal (Colour (0xfff6f7f8), c.x - r, c.y - r, Colour (0xff6b6f75), c.x + r, c.y + r, false);
    metal.addColour (0.45, Colour (0xffc3c6cb));
    g.setGradientFill (metal);
    g.fillPath (flange);
    // The hub and its amber centre are painted over the finished flange.
    g.setColour (Colour (0xff1b1c1e));
    g.fillEllipse (c.x - 22.0f, c.y - 22.0f, 44.0f, 44.0f);
    g.setColour (amber);
    g.fillEllipse (c.x - 9.0f, c.y - 9.0f, 18.0f, 18.0f);

    // The reel ends at y = 214 + 150 = 364, so the text starts clear of it at 376.
    print (g, "K507", { 16.0f, 376.0f, 480.0f, 70.0f }, 68.0f, Colour (0xffe4e6e9), juce::Justification::centred, 0.08f);
    print (g, "VQH TAPE", { 16.0f, 438.0f, 480.0f, 34.0f }, 26.0f, amber, juce::Justification::centred, 0.45f);
    return image;
}
}
