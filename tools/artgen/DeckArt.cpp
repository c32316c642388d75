/*
 * Draws the tape deck in a tilted view where circles are flattened by k: the fixed panel, the
 * lamps, the head module, and the reels and roller that turn. The helpers paint from back to
 * front, so their call order decides what covers what. deckSurface and headModuleArt take
 * withTape, which gives deckBackground and headModule the threaded tape and thruOverlay the bare
 * deck. The pieces end up in separate images but share the positions at the top, and tape, packs
 * and heads meet only while those agree.
 */
#include "ArtGeometry.h"
#include "ArtKit.h"
#include "Artwork.h"

#include <cmath>

namespace artwork
{
using namespace art;

namespace
{
    // Ratio of vertical to horizontal radius for circles lying on the deck; ellipse and disk
    // squash by it, and tangentPoint divides it out again.
    constexpr float k = geom::deckTilt;

    // Deck positions (art pixels of the 1568 x 660 panel).
    const Point<float> supplyCentre { 97.0f + geom::reelCentreX, 110.0f + geom::reelCentreY };
    const Point<float> takeUpCentre { 868.0f + geom::reelCentreX, 110.0f + geom::reelCentreY };
    // Outer edge of the wound tape as a fraction of geom::reelRadius. deckSurface starts and ends
    // its tape at these radii and reel fills its packs to them, so both have to use the same
    // constants.
    constexpr float supplyPack = 0.80f, takeUpPack = 0.58f;
    constexpr float packDrop = 6.5f;    // the pack lies between the flanges
    // Twice packDrop, which puts the pack midway between the upper flange and this one.
    constexpr float flangeDrop = 13.0f; // the lower flange
    // Points on the tape's centre line where it bends, not the tops of the posts. deckSurface
    // starts each post 22 higher, so the tape crosses its front.
    const Point<float> leftGuide { 585.0f, 436.0f }, rightGuide { 985.0f, 436.0f };
    const Point<float> moduleOrigin { 644.0f, 319.0f };
    // Places the roller frame at 65, 68 inside the module, so the roller's top centre lands at
    // 140, 146 there, close to the middle of the module's 281 pixels.
    const Point<float> spinOrigin { 709.0f, 387.0f };
    constexpr float tapeHeight = 12.0f;

    // One lamp of the deck. Both rectangles are in panel pixels: deckBackground draws body where
    // it is, while deckLamp subtracts the corner of area to place it in its own small image.
    struct Lamp
    {
        const char* text;
        Rectangle<float> area; // the lamp image's place
        Rectangle<float> body; // the button inside it (inside the switch's hit area where there is one)
        Colour hue;
        float textHeight;
    };

    // In lamp order: POWER, 30 IPS, LOAD, PRE, PLAY, RECORD, STOP, SYNC.
    const Lamp lamps[] = {
        { "POWER", { 211, 521, 136, 75 }, { 226, 527, 108, 64 }, amber, 21.0f },
        { "30 IPS", { 339, 520, 99, 42 }, { 354, 525, 62, 32 }, amber, 15.0f },
        { "LOAD", { 1132, 521, 91, 41 }, { 1140, 526, 75, 31 }, amber, 16.0f },
        { "PRE", { 431, 559, 87, 37 }, { 443, 564, 62, 27 }, amber, 16.0f },
        { "PLAY", { 1227, 559, 109, 37 }, { 1234, 564, 95, 27 }, lampGreen, 16.0f },
        { "RECORD", { 1029, 559, 109, 37 }, { 1036, 564, 95, 27 }, Colour (0xffff3b2a), 16.0f },
        { "STOP", { 1135, 559, 94, 37 }, { 1142, 564, 80, 27 }, amber, 16.0f },
        { "SYNC", { 434, 522, 90, 42 }, { 444, 527, 62, 31 }, lampGreen, 16.0f }
    };

    // Maps a flat shape drawn around the origin onto the deck. The rotation must come before the
    // squash: the shape then turns within a fixed ellipse, whereas squashing first would make the
    // ellipse itself tumble.
    juce::AffineTransform disk (Point<float> centre, float rotation)
    {
        return juce::AffineTransform::rotation (rotation).scaled (1.0f, k).translated (centre);
    }

    juce::Path ellipse (Point<float> c, float r)
    {
        juce::Path p;
        p.addEllipse (c.x - r, c.y - r * k, r * 2.0f, r * 2.0f * k);
        return p;
    }

    /** The point where the tape leaves a pack (circle of radius r about c, flattened) towards p. */
    Point<float> tangentPoint (Point<float> c, float r, Point<float> p, bool rightSide)
    {
        // Dividing by k undoes the flattening, so the angles are worked out on a true circle; the
        // results are multiplied by k on the way back.
        const float dx = p.x - c.x, dy = (p.y - c.y) / k;
        const float d = std::sqrt (dx * dx + dy * dy);
        const float alpha = std::atan2 (dy, dx);
        // In the right triangle of centre, tangent point and p, the angle at the centre has the
        // cosine r / d. For r = 3 and p 5 straight below, beta is about 53 degrees and the
        // candidates lie 2.4 left and right of the centre. The clamp keeps acos defined when p is
        // inside the circle; both candidates then fall on the rim point towards p.
        const float beta = std::acos (juce::jlimit (-1.0f, 1.0f, r / d));
        const Point<float> a (c.x + r * std::cos (alpha + beta), c.y + r * std::sin (alpha + beta) * k);
        const Point<float> b (c.x + r * std::cos (alpha - beta), c.y + r * std::sin (alpha - beta) * k);
        // Picks the candidate further right or further left. deckSurface asks for the right side
        // of the supply pack and the left side of the take-up pack, the sides that face the heads.
        return (a.x > b.x) == rightSide ? a : b;
    }

    // Draws one run of tape between two points on its centre line. The ends are cut vertically and
    // the height is measured vertically, so runs that share an end point join without a step,
    // whatever their slopes.
    void tape (Graphics& g, Point<float> a, Point<float> b)
    {
        juce::Path p;
        p.startNewSubPath (a.x, a.y - tapeHeight * 0.5f);
        p.lineTo (b.x, b.y - tapeHeight * 0.5f);
        p.lineTo (b.x, b.y + tapeHeight * 0.5f);
        p.lineTo (a.x, a.y + tapeHeight * 0.5f);
        p.closeSubPath();
        g.setColour (Colour (0x50000000));
        g.fillPath (p, juce::AffineTransform::translation (3.0f, 7.0f));
        g.setColour (Colour (0xff4a3222));
        g.fillPath (p);
        g.setColour (Colour (0xff8c6a4c));
        g.drawLine (a.x, a.y - tapeHeight * 0.5f + 0.6f, b.x, b.y - tapeHeight * 0.5f + 0.6f, 1.2f);
    }

    // A standing cylinder: top is the centre of its upper face, and length runs down to the centre
    // of its foot. The foot ellipse rounds off the lower edge, and the cap is painted last because
    // it covers the straight top of the body.
    void guidePost (Graphics& g, Point<float> top, float r, float length)
    {
        juce::Path body;
        body.addRectangle (top.x - r, top.y, r * 2.0f, length);
        body.addEllipse (top.x - r, top.y + length - r * k, r * 2.0f, r * 2.0f * k);
        shadow (g, body, 4.0f, { 4, 6 }, 0.55f);
        g.setGradientFill (juce::ColourGradient::horizontal (Colour (0xff8e9196), top.x - r, Colour (0xff2c2e31), top.x + r));
        g.fillPath (body);
        juce::ColourGradient shine (Colour (0x00ffffff), top.x - r, 0.0f, Colour (0x00ffffff), top.x + r, 0.0f, false);
        shine.addColour (0.3, Colour (0xd0ffffff));
        g.setGradientFill (shine);
        g.fillRect (Rectangle<float> (top.x - r, top.y, r * 2.0f, length));
        g.setGradientFill (juce::ColourGradient (Colour (0xfff6f7f8), top.x - r, top.y - r * k, Colour (0xff74787d), top.x + r, top.y + r * k, false));
        g.fillPath (ellipse (top, r));
        g.setColour (Colour (0x90000000));
        g.strokePath (ellipse (top, r), juce::PathStrokeType (0.8f));
    }

    // The bare platter and spindle under a reel, with c the reel's centre. The platter lies 20
    // below c and the spindle starts 10 above it, so a post length of 30 ends exactly on the
    // platter.
    void turntable (Graphics& g, Point<float> c)
    {
        const Point<float> platter (c.x, c.y + 20.0f);
        shadow (g, ellipse (platter, 128.0f), 8.0f, { 0, 6 }, 0.6f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff5c5f64), platter.x - 100.0f, platter.y - 60.0f,
                                                 Colour (0xff1b1c1e), platter.x + 100.0f, platter.y + 60.0f, false));
        g.fillPath (ellipse (platter, 128.0f));
        for (float r = 40.0f; r < 125.0f; r += 14.0f)
        {
            g.setColour (Colour (0x14ffffff));
            g.strokePath (ellipse (platter, r), juce::PathStrokeType (1.0f));
        }
        g.setColour (Colour (0x50ffffff));
        g.strokePath (ellipse (platter, 128.0f), juce::PathStrokeType (1.0f));

        // Spindle with three keys.
        const Point<float> top (c.x, c.y - 10.0f);
        guidePost (g, top, 22.0f, 30.0f);
        for (int i = 0; i < 3; ++i)
        {
            juce::Path key;
            key.addRoundedRectangle (-4.0f, -30.0f, 8.0f, 12.0f, 2.0f);
            g.setColour (Colour (0xffc9ccd0));
            g.fillPath (key, disk (top, (float) i * 2.0f * geom::pi / 3.0f + 0.5f));
        }
        g.setColour (Colour (0xff1a1b1d));
        g.fillPath (ellipse (top, 7.0f));
    }

    // Paints the whole 1568 by 660 panel except the lamps. The metal goes on first because it
    // fills the full area and would cover anything drawn earlier. withTape adds the runs outside
    // the head module.
    void deckSurface (Image& image, bool withTape)
    {
        brushedMetal (image, { 0, 0, 1568, 660 }, Colour (0xff34373b), 0.08f, 0x51a7e5u);
        Graphics g (image);

        // Trim along the top and a front lip along the bottom.
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff0c0c0d), 0.0f, Colour (0x00000000), 14.0f));
        g.fillRect (0, 0, 1568, 14);
        g.setColour (Colour (0x38ffffff));
        g.drawLine (12.0f, 16.0f, 1556.0f, 16.0f, 1.0f);
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0x00000000), 626.0f, Colour (0xa0000000), 660.0f));
        g.fillRect (0, 626, 1568, 34);
        g.setColour (Colour (0x30ffffff));
        g.drawLine (0.0f, 624.5f, 1568.0f, 624.5f, 1.0f);

        for (auto p : { Point<float> (24, 34), Point<float> (1544, 34), Point<float> (24, 606), Point<float> (1544, 606) })
            screw (g, p, 9.0f, 0.35f);

        print (g, "K507 VQH Tape", { 640.0f, 38.0f, 290.0f, 36.0f }, 27.0f, Colour (0xffdfe1e4), juce::Justification::centred, 0.04f);
        print (g, "QUORIN VELMONT", { 640.0f, 74.0f, 290.0f, 20.0f }, 12.0f, Colour (0xff9ea2a8), juce::Justification::centred, 0.32f);

        turntable (g, supplyCentre);
        turntable (g, takeUpCentre);

        guidePost (g, leftGuide.translated (0.0f, -22.0f), 13.0f, 34.0f);
        guidePost (g, rightGuide.translated (0.0f, -22.0f), 13.0f, 34.0f);

        if (withTape)
        {
            const auto packA = supplyCentre.translated (0.0f, packDrop);
            const auto packB = takeUpCentre.translated (0.0f, packDrop);
            tape (g, tangentPoint (packA, geom::reelRadius * supplyPack, leftGuide, true), leftGuide);
            // Aims at 674, 469, a point beneath the module. At the module's left edge, x 644, this
            // line is at y 457.9, and taking off the module's 319 gives the 138.9 where
            // headModuleArt starts its own tape. Moving a guide or the module means working out
            // those numbers again.
            tape (g, leftGuide, moduleOrigin.translated (30.0f, 150.0f));
            tape (g, moduleOrigin.translated (251.0f, 150.0f), rightGuide);
            tape (g, rightGuide, tangentPoint (packB, geom::reelRadius * takeUpPack, rightGuide, false));
        }
    }

    // Draws the module in its own 281 by 265 coordinates; thruOverlay moves the origin before
    // calling it. The roller is not part of it: pinchRoller draws that as a separate layer, which
    // lets it turn while the heads stand still.
    void headModuleArt (Graphics& g, bool withTape)
    {
        juce::Path base;
        base.addRoundedRectangle (4.0f, 34.0f, 273.0f, 214.0f, 16.0f);
        shadow (g, base, 10.0f, { 4, 10 }, 0.7f);
        g.setColour (Colour (0xff151617));
        // The same plate 10 pixels lower in a darker tone. Only its lower edge stays visible under
        // base, where it reads as the plate's thickness.
        g.fillRoundedRectangle (4.0f, 44.0f, 273.0f, 214.0f, 16.0f);
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff55595e), 34.0f, Colour (0xff26282b), 248.0f));
        g.fillPath (base);
        g.setColour (Colour (0x70ffffff));
        g.strokePath (base, juce::PathStrokeType (1.0f));

        // Head cover.
        juce::Path cover;
        cover.addRoundedRectangle (28.0f, 8.0f, 225.0f, 80.0f, 14.0f);
        shadow (g, cover, 6.0f, { 2, 6 }, 0.6f);
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xffe4e6e8), 8.0f, Colour (0xff7e8288), 88.0f));
        g.fillPath (cover);
        g.setColour (Colour (0xff2b2d30));
        g.fillRoundedRectangle (40.0f, 20.0f, 201.0f, 22.0f, 5.0f);
        print (g, "K507", { 40.0f, 20.0f, 201.0f, 22.0f }, 15.0f, Colour (0xffc9ccd0), juce::Justification::centred, 0.4f);
        for (auto x : { 44.0f, 237.0f })
            screw (g, { x, 66.0f }, 5.5f, 0.6f);

        // Erase and record heads before the pinch roller, the playback head after it.
        for (auto x : { 40.0f, 74.0f, 203.0f })
        {
            const Rectangle<float> head (x, 110.0f, 28.0f, 56.0f);
            g.setGradientFill (juce::ColourGradient::horizontal (Colour (0xffb7bbc0), head.getX(), Colour (0xff45484c), head.getRight()));
            g.fillRoundedRectangle (head, 5.0f);
            g.setColour (Colour (0xff1b1c1e));
            g.fillRect (head.getCentreX() - 1.0f, head.getY() + 6.0f, 2.0f, head.getHeight() - 12.0f);
        }

        // The two posts stand at x 22 and 259, where the tape below changes direction, and are
        // drawn before it so that it passes in front.
        guidePost (g, { 22.0f, 128.0f }, 11.0f, 40.0f);
        guidePost (g, { 259.0f, 128.0f }, 11.0f, 40.0f);
        if (withTape)
        {
            tape (g, { 0.0f, 138.9f }, { 22.0f, 147.0f });
            tape (g, { 22.0f, 147.0f }, { 259.0f, 147.0f });
            tape (g, { 259.0f, 147.0f }, { 281.0f, 138.9f });
        }

        // Capstan beside the roller.
        guidePost (g, { 188.0f, 128.0f }, 5.0f, 70.0f);
    }

    // Draws the roller for a 150 by 201 frame, with rotation in radians. Only the index marks and
    // the holes in the cap depend on it; both repeat every 120 degrees, while the body and its
    // shading stay fixed.
    void pinchRoller (Graphics& g, float rotation)
    {
        const Point<float> top (75.0f, 78.0f);
        const float r = 38.0f, length = 64.0f;
        juce::Path foot = ellipse (top.translated (0.0f, length), r);
        shadow (g, foot, 8.0f, { 6, 8 }, 0.7f);

        const Rectangle<float> side (top.x - r, top.y, r * 2.0f, length);
        juce::ColourGradient rubber (Colour (0xff1a1a1b), side.getX(), 0.0f, Colour (0xff050505), side.getRight(), 0.0f, false);
        rubber.addColour (0.28, Colour (0xff48484b));
        g.setGradientFill (rubber);
        g.fillRect (side);
        g.fillPath (foot);

        // Index marks on the rubber turn into view and out again as the roller spins.
        for (int i = 0; i < 3; ++i)
        {
            const float a = rotation + (float) i * 2.0f * geom::pi / 3.0f;
            // An angle of 0 faces the viewer. The cosine tells how squarely a mark is seen and the
            // sine how far it lies to the side: at 60 degrees it sits 32.9 right of the centre, 2
            // pixels wide, with an alpha of 0.5. Marks on the far side, or turned almost edge-on,
            // are skipped.
            const float facing = std::cos (a);
            if (facing <= 0.05f)
                continue;
            const float x = top.x + r * std::sin (a);
            g.setColour (Colour (0xff9a9a9e).withAlpha (0.25f + 0.5f * facing));
            g.fillRect (Rectangle<float> (x - 2.0f * facing, top.y + 6.0f, 4.0f * facing, length - 4.0f));
        }

        juce::ColourGradient capFill (Colour (0xfff3f4f5), top.x - r, top.y - r * k, Colour (0xff6c7075), top.x + r, top.y + r * k, false);
        g.setGradientFill (capFill);
        g.fillPath (ellipse (top, r));
        g.setColour (Colour (0x99000000));
        g.strokePath (ellipse (top, r), juce::PathStrokeType (1.0f));
        g.setColour (Colour (0x33000000));
        g.strokePath (ellipse (top, r * 0.8f), juce::PathStrokeType (1.0f));

        for (int i = 0; i < 3; ++i)
        {
            juce::Path hole;
            hole.addEllipse (-5.5f, -r * 0.55f - 5.5f, 11.0f, 11.0f);
            g.setColour (Colour (0xff18191a));
            g.fillPath (hole, disk (top, rotation + (float) i * 2.0f * geom::pi / 3.0f));
        }
        g.setGradientFill (juce::ColourGradient (Colour (0xffffffff), top.x - 10.0f, top.y - 6.0f, Colour (0xff55585c), top.x + 10.0f, top.y + 6.0f, false));
        g.fillPath (ellipse (top, 9.0f));
    }

    // Look of one reel style: light, base and shade run from top to bottom of the upper flange,
    // and pack is a fraction of the reel's radius.
    struct ReelLook
    {
        Colour light, base, shade;
        float pack;
    };

    // Returns the cut-outs of the upper flange as a flat, unrotated path around the origin. reel
    // puts it through disk both to cut the holes and to outline them, so the two stay aligned.
    juce::Path windows (int style, float R)
    {
        juce::Path p;
        // Builds a ring segment from r0 to r1: the outer arc runs clockwise, the inner one runs
        // back, and closing the path adds the last side. The widths are angles, so three windows
        // of 78 degrees at the rim leave 42 degrees of metal between neighbours.
        auto sector = [&] (float r0, float r1, float centre, float outerWidth, float innerWidth) {
            juce::Path s;
            s.addCentredArc (0.0f, 0.0f, r1, r1, 0.0f, centre - outerWidth * 0.5f, centre + outerWidth * 0.5f, true);
            s.addCentredArc (0.0f, 0.0f, r0, r0, 0.0f, centre + innerWidth * 0.5f, centre - innerWidth * 0.5f, false);
            s.closeSubPath();
            p.addPath (s.createPathWithRoundedCorners (R * 0.05f));
        };

        switch (style)
        {
            case 0: // three windows
                for (int i = 0; i < 3; ++i)
                    sector (R * 0.31f, R * 0.86f, (float) i * 2.0f * geom::pi / 3.0f, geom::radians (78.0f), geom::radians (52.0f));
                break;
            case 1: // six round holes and six small ones
                for (int i = 0; i < 6; ++i)
                {
                    const auto c = polar ({}, R * 0.6f, (float) i * geom::pi / 3.0f);
                    p.addEllipse (c.x - R * 0.17f, c.y - R * 0.17f, R * 0.34f, R * 0.34f);
                    // The half step puts the small holes at 30, 90 degrees and so on, between the
                    // large ones at 0, 60 and so on.
                    const auto s = polar ({}, R * 0.86f, ((float) i + 0.5f) * geom::pi / 3.0f);
                    p.addEllipse (s.x - R * 0.055f, s.y - R * 0.055f, R * 0.11f, R * 0.11f);
                }
                break;
            case 2: // slots
                for (int i = 0; i < 12; ++i)
                {
                    juce::Path slot;
                    slot.addRoundedRectangle (-R * 0.038f, -R * 0.88f, R * 0.076f, R * 0.52f, R * 0.038f);
                    p.addPath (slot, juce::AffineTransform::rotation ((float) i * geom::pi / 6.0f));
                }
                break;
            default: // three spokes
                for (int i = 0; i < 3; ++i)
                    sector (R * 0.27f, R * 0.9f, (float) i * 2.0f * geom::pi / 3.0f + geom::pi / 3.0f, geom::radians (100.0f), geom::radians (76.0f));
                break;
        }
        return p;
    }

    // Draws one reel from the bottom up: shadow, lower flange, pack, core, pierced upper flange
    // and raised hub. The lower layers show through the windows, so the order matters. rotation
    // moves only the windows and the hub notches.
    void reel (Graphics& g, Point<float> c, int style, float rotation)
    {
        static const ReelLook looks[] = {
            { Colour (0xfff2c58b), Colour (0xffb37a3c), Colour (0xff5e3b18), supplyPack }, // 456 bronze
            { Colour (0xff9fcaf2), Colour (0xff2f6cae), Colour (0xff12335a), supplyPack }, // 900 blue
            { Colour (0xfff6f7f8), Colour (0xffc3c6cb), Colour (0xff6e7278), takeUpPack }, // slotted silver
            { Colour (0xfff6f7f8), Colour (0xffbfc3c8), Colour (0xff686c72), takeUpPack }
        }; // three-spoke silver
        const auto& look = looks[juce::jlimit (0, 3, style)];
        const float R = geom::reelRadius;

        shadow (g, ellipse (c.translated (6.0f, 18.0f), R), 10.0f, {}, 0.55f);

        // Lower flange, in the shade of the upper one (darkest just under it).
        const auto lower = c.translated (0.0f, flangeDrop);
        g.setGradientFill (juce::ColourGradient::vertical (look.shade.darker (1.2f), lower.y - R * k,
                                                           look.shade.darker (0.2f), lower.y + R * k));
        g.fillPath (ellipse (lower, R));

        // Tape pack and hub between the flanges.
        const auto mid = c.translated (0.0f, packDrop);
        // Shading runs top to bottom only: every row is one colour, which keeps the strips small.
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff4d3626), mid.y - R * look.pack * k, Colour (0xff24170f), mid.y + R * look.pack * k));
        g.fillPath (ellipse (mid, R * look.pack));
        for (float t : { 0.5f, 0.68f })
        {
            g.setColour (Colour (0x16000000));
            g.strokePath (ellipse (mid, R * t), juce::PathStrokeType (1.0f));
        }
        g.setColour (Colour (0x40c9a27e));
        g.strokePath (ellipse (mid, R * look.pack - 1.0f), juce::PathStrokeType (1.2f));
        g.setColour (Colour (0xff2b2c2e));
        g.fillPath (ellipse (mid, R * 0.3f));

        // Upper flange with its windows; the light stays put while the windows turn.
        juce::Path flange = ellipse (c, R);
        const auto cut = windows (style, R);
        flange.addPath (cut, disk (c, rotation));
        // Even-odd filling turns the windows inside the flange ellipse into holes, whichever way
        // their outlines run.
        flange.setUsingNonZeroWinding (false);

        g.setColour (look.shade);
        // A shaded copy 3 pixels lower, painted before the metal, shows below the rim and at the
        // upper edges of the windows as the flange's thickness.
        g.fillPath (flange, juce::AffineTransform::translation (0.0f, 3.0f));
        juce::ColourGradient metal (look.light, 0.0f, c.y - R * k, look.shade, 0.0f, c.y + R * k, false);
        metal.addColour (0.45, look.base);
        g.setGradientFill (metal);
        g.fillPath (flange);

        // A brushed sheen across the flange.
        g.saveState();
        // The clip follows the holes as well; a plain ellipse would let the sheen brighten the
        // tape seen through the windows.
        g.reduceClipRegion (flange);
        juce::ColourGradient sheen (Colour (0x00ffffff), 0.0f, c.y - R * k * 0.7f, Colour (0x00ffffff), 0.0f, c.y + R * k * 0.1f, false);
        sheen.addColour (0.45, Colour (0x4cffffff));
        g.setGradientFill (sheen);
        g.fillRect (Rectangle<float> (c.x - R, c.y - R * k, R * 2.0f, R * 2.0f * k));
        g.restoreState();

        g.setColour (Colour (0x59000000));
        g.strokePath (cut, juce::PathStrokeType (1.2f), disk (c, rotation));
        g.setColour (look.light.withAlpha (0.8f));
        g.strokePath (ellipse (c, R - 1.0f), juce::PathStrokeType (1.4f));

        // Hub: a raised ring with the three drive notches, turning with the reel.
        g.setGradientFill (juce::ColourGradient::vertical (look.light, c.y - 3.0f - R * 0.19f * k, look.shade, c.y - 3.0f + R * 0.19f * k));
        g.fillPath (ellipse (c.translated (0.0f, -3.0f), R * 0.19f));
        g.setColour (Colour (0x80000000));
        g.strokePath (ellipse (c.translated (0.0f, -3.0f), R * 0.19f), juce::PathStrokeType (1.0f));
        g.setColour (Colour (0xff1a1b1d));
        g.fillPath (ellipse (c.translated (0.0f, -3.0f), R * 0.085f));
        for (int i = 0; i < 3; ++i)
        {
            juce::Path notch;
            // Each notch reaches from 0.065 to 0.115 of the radius and overlaps the centre hole of
            // 0.085 in the same colour, so they merge into one shape. The notches repeat every 120
            // degrees, so even the reel with 12 slots looks the same again only after that angle.
            notch.addRoundedRectangle (-R * 0.02f, -R * 0.115f, R * 0.04f, R * 0.05f, 2.0f);
            g.fillPath (notch, disk (c.translated (0.0f, -3.0f), rotation + (float) i * 2.0f * geom::pi / 3.0f));
        }
    }
}

Image deckBackground()
{
    auto image = newImage (1568, 660);
    deckSurface (image, true);
    Graphics g (image);

    // Recessed lamp panels, then every lamp unlit; the lamp images light them.
    for (auto panel : { Rectangle<float> (203, 513, 328, 90), Rectangle<float> (1021, 513, 323, 90) })
    {
        g.setColour (Colour (0x70ffffff));
        g.fillRoundedRectangle (panel.expanded (1.5f).translated (0.0f, 1.0f), 8.0f);
        g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff0a0a0b), panel.getY(), Colour (0xff1d1e20), panel.getBottom()));
        g.fillRoundedRectangle (panel, 7.0f);
    }
    for (const auto& lamp : lamps)
        lampButton (g, lamp.body, lamp.text, lamp.hue, false, lamp.textHeight);
    return image;
}

// Draws one lit lamp, cropped to its area, with the same button rectangle that deckBackground uses
// for the unlit one. An index outside 0 to 7 is clamped to the nearest lamp.
Image deckLamp (int index)
{
    const auto& lamp = lamps[juce::jlimit (0, 7, index)];
    auto image = newImage ((int) lamp.area.getWidth(), (int) lamp.area.getHeight());
    Graphics g (image);
    // Moves the button into the small image: POWER's body at 226, 527 less the area's corner at
    // 211, 521 gives 15, 6. The glow radius of 5 matches the tightest margin between body and area
    // in the table, which the default of 9 would exceed.
    lampButton (g, lamp.body - lamp.area.getPosition(), lamp.text, lamp.hue, true, lamp.textHeight, 5);
    return image;
}

Image headModule()
{
    auto image = newImage (281, 265);
    Graphics g (image);
    headModuleArt (g, true);
    return image;
}

Image headSpinStrip()
{
    // Turns through 240 degrees in 90 frames, like the reels on the left (three-fold symmetric).
    return stack (150, 201, 90, [] (Graphics& g, int frame) {
        // Divides by 90, not 89: frame 89 stands at 237.3 degrees, and the next step returns to
        // frame 0, which looks the same as 240. Ending on 240 would show one picture twice in a
        // row.
        pinchRoller (g, geom::radians (240.0f) * (float) frame / 90.0f);
    });
}

Image thruOverlay()
{
    // The empty deck: reels and tape gone, the heads standing still. Clear over the lamp panels.
    auto deck = newImage (1568, 660);
    // deckSurface fills the whole panel, so it paints a scratch image first, and only the part
    // above the lamps is copied from there.
    deckSurface (deck, false);

    auto image = newImage (1568, 660);
    Graphics g (image);
    g.saveState();
    // Rows from 505 down stay transparent here, and the lamp panels begin at 513. The module
    // reaches down to 584, so it is drawn after this clip is lifted; it spans x 644 to 925 and
    // fits between the panels, which leave 531 to 1021 free.
    g.reduceClipRegion (0, 0, 1568, 505);
    g.drawImageAt (deck, 0, 0);
    g.restoreState();
    g.saveState();
    g.setOrigin (moduleOrigin.toInt());
    headModuleArt (g, false);
    g.restoreState();
    g.saveState();
    g.setOrigin (spinOrigin.toInt());
    // Rotation 0 is also the first frame of headSpinStrip, so the standing roller matches the
    // start of the strip.
    pinchRoller (g, 0.0f);
    g.restoreState();
    return image;
}

Image reelStrip (int style, int frames, int width)
{
    // Right-hand strips (90 frames) turn 240 degrees per loop, left-hand ones (60 frames) 120:
    // both are whole periods of their spokes, so the strips loop without a jump.
    const float loop = geom::radians (frames == 90 ? 240.0f : 120.0f);
    return stack (width, 342, frames, [=] (Graphics& g, int frame) {
        reel (g, { (float) width * 0.5f, geom::reelCentreY }, style, loop * (float) frame / (float) frames);
    });
}
}
