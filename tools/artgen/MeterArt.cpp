/*
 * Draws the parts of the level meters: the housing, the dial faces with a modern or classic scale,
 * the needle strips, the glows, the overload lamp and the RAW IN switch. Scale and needles are
 * separate images that have to fit together, so both take their pivot and their angles from geom.
 * A face is drawn in the pixels of a single meter, and vuOverlay shifts the origin to place it
 * twice on the main panel. Each picture is built from back to front, so the order of the fills
 * matters. Powered and unpowered faces share all shapes and differ in colour alone.
 */
#include "ArtGeometry.h"
#include "ArtKit.h"
#include "Artwork.h"

#include <cmath>

namespace artwork
{
namespace
{
    using namespace art;

    // Centre of the scale arcs, ticks, labels and mask. needleStrip turns its needles about the
    // same geom values; if the two differed, the needles would point beside the marks.
    const Point<float> pivot { geom::pivotX, geom::pivotY };
    // Distances from the pivot in meter pixels. Ticks start on the arc at 160 and end at 169 or
    // 177, the numbers are placed at 192, and the mask covers everything closer than 86.
    constexpr float arcRadius = 160.0f;
    constexpr float majorOuter = 177.0f;
    constexpr float minorOuter = 169.0f;
    constexpr float labelRadius = 192.0f;
    constexpr float maskRadius = 86.0f;

    // Main-panel positions of the two meters (art pixels).
    const Point<float> meterOrigins[] = { { 392.0f, 50.0f }, { 796.0f, 50.0f } };

    // One row of a scale table. Rows run from the lowest level to the highest, and drawScale takes
    // the first one as the start of the arc.
    struct Mark
    {
        double level;     // dB of the meter's input (dBFS)
        const char* text; // nullptr: tick only
        bool red;
    };

    // Modern scale, dBFS.
    const Mark modernMarks[] = {
        { -60, "-60", false }, { -50, nullptr, false }, { -40, nullptr, false }, { -30, "-30", false }, { -25, nullptr, false }, { -20, "-20", false }, { -18, nullptr, false }, { -15, "-15", false }, { -12, nullptr, false }, { -10, "-10", false }, { -9, nullptr, false }, { -8, nullptr, false }, { -7, nullptr, false }, { -6, "-6", false }, { -5, nullptr, false }, { -4, nullptr, false }, { -3, "-3", true }, { -2, nullptr, true }, { -1, nullptr, true }, { 0, "0", true }
    };

    // Classic scale: VU numbers printed where 0 VU = -18 dBFS.
    const Mark classicMarks[] = {
        { -38, "20", false }, { -28, "10", false }, { -25, nullptr, false }, { -23, "5", false }, { -21, "3", false }, { -20, nullptr, false }, { -19, "1", false }, { -18, "0", true }, { -17, "1", true }, { -16, "2", true }, { -15, "3", true }
    };

    // Giving a mark a text therefore also makes its tick longer and thicker.
    bool isMajor (const Mark& m) { return m.text != nullptr; }

    // Draws the arc in two colours, then the red band, and last the ticks and numbers, which lie
    // on top of both. Every position starts as a level in dBFS and becomes an angle through
    // needleAngleForLevel, so the spacing of the marks follows the movement of the needle.
    void drawScale (Graphics& g, bool classic, Colour printColour, Colour redColour)
    {
        const auto& first = classic ? classicMarks[0] : modernMarks[0];
        // Has to agree with the red flags in the tables, where red begins at -3 in the modern and
        // -18 in the classic one. If just one of them moved, the band would start away from the
        // first red number.
        const double redFrom = classic ? -18.0 : -3.0;
        // The level of the last mark in each table, so the arc and the band end exactly at that
        // tick.
        const double top = classic ? -15.0 : 0.0;
        const float a0 = geom::needleAngleForLevel (first.level, classic);
        const float aRed = geom::needleAngleForLevel (redFrom, classic);
        const float a1 = geom::needleAngleForLevel (top, classic);

        juce::Path arc;
        arc.addCentredArc (pivot.x, pivot.y, arcRadius, arcRadius, 0.0f, a0, aRed, true);
        g.setColour (printColour);
        g.strokePath (arc, juce::PathStrokeType (1.7f));

        juce::Path band;
        // A 7.5 wide stroke at radius 163 covers about 159 to 167, which lets even the short
        // ticks, ending at 169, show beyond it. The butt ends stop the band exactly at its two
        // angles.
        band.addCentredArc (pivot.x, pivot.y, arcRadius + 3.0f, arcRadius + 3.0f, 0.0f, aRed, a1, true);
        g.setColour (redColour);
        g.strokePath (band, juce::PathStrokeType (7.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        juce::Path redArc;
        redArc.addCentredArc (pivot.x, pivot.y, arcRadius, arcRadius, 0.0f, aRed, a1, true);
        g.strokePath (redArc, juce::PathStrokeType (1.7f));

        auto drawMarks = [&] (const Mark* begin, const Mark* end) {
            for (auto* m = begin; m != end; ++m)
            {
                // The classic scale uses dBFS here as well; just its printed text is in VU. The
                // mark at -28 reads 10 because -28 + 18 = -10, with the sign left out.
                const float a = geom::needleAngleForLevel (m->level, classic);
                const auto colour = m->red ? redColour : printColour;
                g.setColour (colour);
                g.drawLine (juce::Line<float> (polar (pivot, arcRadius, a), polar (pivot, isMajor (*m) ? majorOuter : minorOuter, a)),
                            isMajor (*m) ? 2.0f : 1.2f);
                if (m->text != nullptr)
                {
                    const auto p = polar (pivot, labelRadius, a);
                    print (g, m->text, labelBox (p, 9.0f, 50.0f), classic ? 19.0f : 17.0f, colour,
                           juce::Justification::centred, 0.0f);
                }
            }
        };
        if (classic)
            drawMarks (std::begin (classicMarks), std::end (classicMarks));
        else
            drawMarks (std::begin (modernMarks), std::end (modernMarks));

        // The table's numbers carry no sign, so one is set beyond each end of the scale. The
        // offsets are in radians: at radius 196, 0.07 is a step of about 14 pixels along the arc.
        if (classic)
        {
            // Plus and minus signs beside the outer numbers, as on a real VU scale.
            print (g, "-", labelBox (polar (pivot, labelRadius + 4.0f, geom::needleAngleForLevel (-38, true) - 0.07f), 9.0f, 30.0f),
                   17.0f, printColour, juce::Justification::centred, 0.0f);
            print (g, "+", labelBox (polar (pivot, labelRadius + 4.0f, geom::needleAngleForLevel (-15, true) + 0.075f), 9.0f, 30.0f),
                   17.0f, redColour, juce::Justification::centred, 0.0f);
        }
    }
}

// Works in main-panel pixels, unlike meterFace, so it needs no shifted origin and covers both
// meters at once.
void meterHousing (Graphics& g)
{
    const Rectangle<float> window (396.0f, 53.0f, 800.0f, 198.0f);
    g.setColour (Colour (0x60000000));
    // Three nested shapes make the frame: each later one covers the middle of the one before,
    // leaving a dark line of one pixel and a metal rim of two. The corner radii grow with the size
    // (9, 11, 12), which keeps the rims evenly wide round the corners.
    g.fillRoundedRectangle (window.expanded (3.0f), 12.0f);
    g.setGradientFill (juce::ColourGradient::vertical (Colour (0xffe8e9ea), window.getY() - 2.0f, Colour (0xff75787c), window.getBottom() + 2.0f));
    g.fillRoundedRectangle (window.expanded (2.0f), 11.0f);
    g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff0d0d0e), window.getY(), Colour (0xff242527), window.getBottom()));
    g.fillRoundedRectangle (window, 9.0f);

    // The recess of the VU adjustment screw, between the two faces.
    const Point<float> screwCentre (796.0f, 225.0f);
    g.setColour (Colour (0xff050505));
    // Centred at x 796, the middle of the window, which spans 396 to 1196. The two small strokes
    // below are mirrored about the same x.
    g.fillEllipse (screwCentre.x - 18.0f, screwCentre.y - 18.0f, 36.0f, 36.0f);
    g.setColour (Colour (0x40ffffff));
    g.drawEllipse (screwCentre.x - 18.0f, screwCentre.y - 18.0f, 36.0f, 36.0f, 1.0f);
    print (g, "0", labelBox ({ 796.0f, 196.0f }, 6.0f, 20.0f), 11.0f, Colour (0xff9c9a94), juce::Justification::centred, 0.0f);
    g.setColour (Colour (0xff9c9a94));
    g.drawLine (780.0f, 204.0f, 784.0f, 207.0f, 1.0f);
    g.drawLine (812.0f, 204.0f, 808.0f, 207.0f, 1.0f);
}

// Draws one dial in that meter's own pixels; the caller has moved the origin. Light, scale,
// lettering, mask, edge shadows and glass follow in this order, since each has to lie over the
// ones before it.
void meterFace (Graphics& g, bool classic, bool powered)
{
    const Rectangle<float> face (geom::faceX, geom::faceY, geom::faceW, geom::faceH);
    juce::Path facePath;
    facePath.addRoundedRectangle (face, 8.0f);

    g.saveState();
    // Keeps the square fills below, the shadows and the glare inside the rounded corners until
    // restoreState.
    g.reduceClipRegion (facePath);

    const auto centreColour = powered ? Colour (0xfffcf3d6) : Colour (0xff6d6552);
    const auto edgeColour = powered ? Colour (0xffe2cd98) : Colour (0xff4c4637);
    // A radial gradient: the second point sets its radius to 250 pixels around (202, 118), so the
    // face darkens towards its edges like a dial lit from the middle.
    juce::ColourGradient light (centreColour, 202.0f, 118.0f, edgeColour, 202.0f + 250.0f, 118.0f, true);
    g.setGradientFill (light);
    g.fillRect (face);

    const auto printColour = powered ? faceInk : Colour (0xff221f19);
    const auto redColour = powered ? scaleRed : Colour (0xff5e2a20);
    drawScale (g, classic, printColour, redColour);

    print (g, classic ? "VU" : "dBFS", labelBox ({ 202.0f, 128.0f }, 14.0f, 120.0f), classic ? 30.0f : 18.0f,
           printColour, juce::Justification::centred, 0.04f);
    if (! classic)
        print (g, "PEAK", labelBox ({ 202.0f, 150.0f }, 7.0f, 120.0f), 11.0f, printColour.withAlpha (0.7f),
               juce::Justification::centred, 0.25f);

    // The dark mask that hides the needles' pivot.
    juce::Path mask;
    mask.addEllipse (pivot.x - maskRadius, pivot.y - maskRadius, maskRadius * 2.0f, maskRadius * 2.0f);
    // Shades the top 47 pixels or so of the disc, from 86 to 38.7 above the pivot. Below that the
    // gradient holds its darker end colour.
    g.setGradientFill (juce::ColourGradient::vertical (powered ? Colour (0xff3a3631) : Colour (0xff1f1d1a), pivot.y - maskRadius,
                                                       Colour (0xff141312), pivot.y - maskRadius * 0.45f));
    g.fillPath (mask);
    g.setColour (powered ? Colour (0x90fff4d8) : Colour (0x40fff4d8));
    g.drawEllipse (pivot.x - maskRadius, pivot.y - maskRadius, maskRadius * 2.0f, maskRadius * 2.0f, 1.0f);
    print (g, "K507", labelBox ({ 202.0f, 181.0f }, 6.0f, 80.0f), 10.5f, Colour (powered ? 0xffb9ad8e : 0xff5a5446),
           juce::Justification::centred, 0.3f);

    // The window is recessed: its upper edge casts a soft shadow on the face.
    g.setGradientFill (juce::ColourGradient::vertical (Colour (0x70000000), face.getY(), Colour (0x00000000), face.getY() + 16.0f));
    // Each strip is exactly as deep as its gradient, 16 pixels at the top and 10 at the sides, so
    // the shadow has faded to nothing where the strip ends and no edge shows.
    g.fillRect (face.withHeight (16.0f));
    g.setGradientFill (juce::ColourGradient::horizontal (Colour (0x40000000), face.getX(), Colour (0x00000000), face.getX() + 10.0f));
    g.fillRect (face.withWidth (10.0f));
    g.setGradientFill (juce::ColourGradient::horizontal (Colour (0x00000000), face.getRight() - 10.0f, Colour (0x40000000), face.getRight()));
    g.fillRect (face.withLeft (face.getRight() - 10.0f));

    // Glass: a faint diagonal reflection.
    juce::Path glare;
    // Narrows from 150 pixels at the top to 60 at the bottom. Its alpha of 0x0f, about 6 percent,
    // keeps the scale readable through it, and an unpowered face gets about half of that.
    glare.startNewSubPath (face.getX(), face.getY());
    glare.lineTo (face.getX() + 150.0f, face.getY());
    glare.lineTo (face.getX() + 60.0f, face.getBottom());
    glare.lineTo (face.getX(), face.getBottom());
    glare.closeSubPath();
    g.setColour (Colour (powered ? 0x0fffffff : 0x08ffffff));
    g.fillPath (glare);
    g.restoreState();

    // Drawn after the clip is released, because half of the line's width lies outside the face and
    // would be cut off.
    g.setColour (Colour (0xcc000000));
    g.drawRoundedRectangle (face, 8.0f, 1.2f);
}

// The image has the size of the whole main panel, so the faces go in at their panel positions.
Image vuOverlay (bool classic, bool poweredOff)
{
    auto image = newImage (1568, 510);
    Graphics g (image);
    if (poweredOff)
    {
        g.saveState();
        // The clip is the area of the two meters side by side, 2 x 404 by 203 pixels from (392,
        // 50). The housing's outer rim reaches down to y 254, so its last row is cut at 253.
        g.reduceClipRegion (392, 50, 808, 203);
        meterHousing (g);
        g.restoreState();
    }
    for (const auto& origin : meterOrigins)
    {
        // setOrigin adds to the current origin. Without saving and restoring, the second face
        // would land at (1188, 100) instead of (796, 50).
        g.saveState();
        g.setOrigin (origin.toInt());
        meterFace (g, classic, ! poweredOff);
        g.restoreState();
    }
    return image;
}

// Draws one needle position per frame, with the angle taken from the frame number. The drawing
// code stays in meter pixels, and each frame shows just the part of the meter that the needle area
// covers.
Image needleStrip (bool red)
{
    const auto colour = red ? Colour (0xffd0261b) : Colour (0xff101010);
    // The cast to float comes before the division, so the ratio keeps its fraction whatever type
    // the geom values have.
    const float sx = (float) geom::needleFrameWidth / geom::needleAreaW;
    const float sy = (float) geom::needleFrameHeight / geom::needleAreaH;
    // Needles fade out just above the strip's lower edge, where they pass behind the mask.
    const float fadeStart = geom::needleAreaY + geom::needleAreaH - 14.0f;
    const float fadeEnd = geom::needleAreaY + geom::needleAreaH - 1.0f;

    return stack (geom::needleFrameWidth, geom::needleFrameHeight, geom::needleFrames, [&] (Graphics& g, int frame) {
        // Shifts first and scales second, so the needle area's top left corner lands on (0, 0) and
        // its far corner on the frame's far corner. In the other order the shift would be in frame
        // pixels and the needles would sit in the wrong place.
        g.addTransform (juce::AffineTransform::translation (-geom::needleAreaX, -geom::needleAreaY).scaled (sx, sy));
        const float a = geom::needleAngleForFrame ((float) frame);

        juce::Path needle;
        // The needle is built pointing straight up from the origin, 3.8 wide at the base and 1.5
        // wide ten pixels before the tip. The rotation by a then works about its base, before the
        // move to the pivot.
        needle.startNewSubPath (-1.9f, 0.0f);
        needle.lineTo (1.9f, 0.0f);
        needle.lineTo (0.75f, -geom::needleLength + 10.0f);
        needle.lineTo (0.0f, -geom::needleLength);
        needle.lineTo (-0.75f, -geom::needleLength + 10.0f);
        needle.closeSubPath();
        const auto place = juce::AffineTransform::rotation (a).translated (geom::pivotX, geom::pivotY);

        // The rotation is passed with the path, so it does not turn the gradient. Every frame
        // therefore fades along the same level line, whatever the angle of the needle.
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0x38000000), fadeStart, Colour (0x00000000), fadeEnd));
        // The shadow's offset is added after the rotation, so it falls to the lower right in every
        // frame instead of turning with the needle.
        g.fillPath (needle, place.translated (2.5f, 3.5f));
        g.setGradientFill (juce::ColourGradient::vertical (colour, fadeStart, colour.withAlpha (0.0f), fadeEnd));
        g.fillPath (needle, place);
    });
}

Image meterGlow (int channel, bool high)
{
    // The two channels' images differ by one pixel in width. The drawing keeps to
    // geom::meterWidth, and the scale below fits it to either width.
    const int width = channel == 0 ? 404 : 403;
    auto image = newImage (width, 203);
    Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) width / geom::meterWidth, 1.0f));
    const Rectangle<float> face (geom::faceX, geom::faceY, geom::faceW, geom::faceH);
    // Has to come before the second transform, which squeezes vertically and would squeeze this
    // clip too, leaving part of the face without glow.
    g.reduceClipRegion (face.toNearestInt());

    // The high glow is paler, smaller and placed higher on the face than the other one.
    const auto centre = high ? Point<float> (202.0f, 96.0f) : Point<float> (202.0f, 120.0f);
    const float rx = high ? 150.0f : 230.0f, ry = high ? 92.0f : 150.0f;
    const auto inner = high ? Colour (0x8cffe6a0) : Colour (0x80ff9a1c);
    // The gradient is circular, so an oval glow comes from squeezing the circle about its centre:
    // for the high glow 92 / 150, or about 0.61. The centre is the fixed point, so the glow stays
    // where it was placed.
    g.addTransform (juce::AffineTransform::scale (1.0f, ry / rx, centre.x, centre.y));
    // Reaches zero alpha at radius rx, the edge of the ellipse filled next, so the glow has no
    // visible border.
    g.setGradientFill (juce::ColourGradient (inner, centre.x, centre.y, inner.withAlpha (0.0f), centre.x + rx, centre.y, true));
    g.fillEllipse (centre.x - rx, centre.y - rx, rx * 2.0f, rx * 2.0f);
    return image;
}

Image overloadLed (bool on)
{
    auto image = newImage (42, 42);
    Graphics g (image);
    const Point<float> c (21.0f, 21.0f);
    g.setColour (Colour (0x50000000));
    g.fillEllipse (1.0f, 2.0f, 40.0f, 40.0f);
    // Runs from bright at the upper left to dark at the lower right. The glass gradients and the
    // highlight are also shifted to the upper left, so the lamp looks lit from one side.
    g.setGradientFill (juce::ColourGradient (Colour (0xfff5f5f5), 6.0f, 5.0f, Colour (0xff55585c), 34.0f, 38.0f, false));
    g.fillEllipse (2.0f, 2.0f, 38.0f, 38.0f);
    g.setColour (Colour (0xff1a1a1a));
    g.fillEllipse (7.0f, 7.0f, 28.0f, 28.0f);

    const Rectangle<float> glass (8.5f, 8.5f, 25.0f, 25.0f);
    if (on)
    {
        // The radius of this gradient is about 22, while the farthest point of the glass is 17.5
        // from its centre. The rim thus gets about 80 percent of the way to the dark red.
        g.setGradientFill (juce::ColourGradient (Colour (0xffffd2b0), c.x - 3.0f, c.y - 4.0f, Colour (0xffd11a0e), c.x + 12.0f, c.y + 12.0f, true));
        g.fillEllipse (glass);
        g.setGradientFill (juce::ColourGradient (Colour (0xa0ffffff), c.x, c.y - 2.0f, Colour (0x00ffffff), c.x + 9.0f, c.y - 2.0f, true));
        g.fillEllipse (glass);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (Colour (0xff6a1c16), c.x - 3.0f, c.y - 4.0f, Colour (0xff2a0805), c.x + 12.0f, c.y + 12.0f, true));
        g.fillEllipse (glass);
    }
    // Faceted jewel: a ring of facets and a highlight.
    for (int i = 0; i < 8; ++i)
    {
        // Eight spokes, 45 degrees apart. They end at radius 12, just inside the glass, whose
        // radius is 12.5.
        const float a = (float) i * geom::pi / 4.0f;
        g.setColour (Colour (on ? 0x30ffffff : 0x18ffffff));
        g.drawLine (juce::Line<float> (polar (c, 4.0f, a), polar (c, 12.0f, a)), 0.8f);
    }
    g.setColour (Colour (0x80ffffff));
    g.fillEllipse (13.0f, 11.0f, 8.0f, 5.0f);
    return image;
}

Image rawInToggle()
{
    // The meter stretches each 50 x 35 state into 82/784 x 50/255 of its own size (about
    // 42 x 40 art pixels), so the states are drawn in that space and squeezed into the image.
    constexpr float shownW = 42.3f, shownH = 39.8f;
    return stack (50, 35, 2, [&] (Graphics& g, int state) {
        // Widens by about 1.18 and flattens by about 0.88; the meter's stretching reverses both,
        // so corners and letters look regular on screen.
        g.addTransform (juce::AffineTransform::scale (50.0f / shownW, 35.0f / shownH));
        const Rectangle<float> key (3.0f, 4.0f, shownW - 6.0f, shownH - 8.0f);
        // State 1 is a dark key with pale letters and an amber dot. State 0 is mostly transparent,
        // a light tint with an outline and dark letters, so the background shows through.
        if (state == 1)
        {
            g.setColour (Colour (0xe61c1a17));
            g.fillRoundedRectangle (key, 4.0f);
            // Each word gets half of the key's height, 15.9 pixels, and is then moved towards the
            // middle to bring the two lines closer together. Both states use the same boxes, so
            // the letters do not jump when the switch changes.
            print (g, "RAW", key.withTrimmedBottom (key.getHeight() * 0.5f).translated (0.0f, 2.5f), 11.0f, Colour (0xfff6e9c4), juce::Justification::centred, 0.05f);
            print (g, "IN", key.withTrimmedTop (key.getHeight() * 0.5f).translated (0.0f, -2.0f), 11.0f, Colour (0xfff6e9c4), juce::Justification::centred, 0.05f);
            g.setColour (amber);
            g.fillEllipse (key.getRight() - 7.0f, key.getY() + 3.0f, 4.0f, 4.0f);
        }
        else
        {
            g.setColour (Colour (0x26000000));
            g.fillRoundedRectangle (key, 4.0f);
            g.setColour (Colour (0xb31c1a17));
            g.drawRoundedRectangle (key, 4.0f, 1.1f);
            print (g, "RAW", key.withTrimmedBottom (key.getHeight() * 0.5f).translated (0.0f, 2.5f), 11.0f, Colour (0xd91c1a17), juce::Justification::centred, 0.05f);
            print (g, "IN", key.withTrimmedTop (key.getHeight() * 0.5f).translated (0.0f, -2.0f), 11.0f, Colour (0xd91c1a17), juce::Justification::centred, 0.05f);
        }
    });
}
}
