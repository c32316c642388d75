/*
 * Paints the pieces of a hardware-style front panel: metal and wood surfaces, lettering, screws,
 * lamps, knobs and switches. The two surfaces write pixels directly and take their randomness from
 * the seed they are given; the rest goes through a Graphics context in stacked layers, so the
 * order of calls inside a function is part of the picture. Lettering shares one typeface, which
 * loadTypeface must set before anything with text is drawn. Angles run clockwise from straight up,
 * and the knob scale takes its sweep from geom.
 */
#include "ArtKit.h"

#include "ArtGeometry.h"
#include "JuceCompat.h"
#include "Rng.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art
{
namespace
{
    juce::Typeface::Ptr& typeface()
    {
        static juce::Typeface::Ptr face;
        return face;
    }

    // Rounds before limiting, so 254.6 becomes 255, and 300 is held at 255 instead of wrapping
    // round to 44.
    juce::uint8 clampByte (float v)
    {
        return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v));
    }

    // Multiplies the three channels separately and returns an opaque colour, since fromRGB sets
    // full alpha; the alpha of c is lost.
    Colour scaled (Colour c, float f)
    {
        return Colour::fromRGB (clampByte (c.getRed() * f), clampByte (c.getGreen() * f),
                                clampByte (c.getBlue() * f));
    }

    /** Smooth 1-D noise in [-1, 1] from a table of random knots, linearly joined. */
    class Noise1
    {
    public:
        Noise1 (uint32_t seed, int size) : knots ((size_t) size)
        {
            Rng rng (seed);
            for (auto& k : knots)
                k = rng.nextSigned();
        }

        float at (float t) const
        {
            const int n = (int) knots.size();
            const float f = std::floor (t);
            // The second modulo brings negative positions into the table: with 997 knots, t = -0.5
            // floors to -1 and lands on knot 996, whose right neighbour wraps to knot 0.
            const int i = ((int) f % n + n) % n;
            const float u = t - f;
            // Smoothstep weight: u = 0.25 gives 0.156. Its slope is zero at both ends, so no kink
            // shows where two spans meet.
            const float s = u * u * (3.0f - 2.0f * u);
            return knots[(size_t) i] + (knots[(size_t) ((i + 1) % n)] - knots[(size_t) i]) * s;
        }

    private:
        std::vector<float> knots;
    };
}

bool loadTypeface (const juce::File& fontFile)
{
    juce::MemoryBlock data;
    if (! fontFile.loadFileAsData (data))
        return false;

    // An unreadable file has already returned with the earlier face still in place; from here the
    // old face is replaced, even if the data yields none.
    typeface() = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    return typeface() != nullptr;
}

juce::Font font (float height)
{
    return K507_FONT_OF_TYPEFACE (typeface(), height);
}

Image newImage (int width, int height)
{
    return Image (Image::ARGB, width, height, true, juce::SoftwareImageType());
}

void brushedMetal (Image& image, Rectangle<int> area, Colour base, float grain, uint32_t seed)
{
    // BitmapData must stay inside the image. The sheen and the vertical shading are then measured
    // over the clipped area, so a part cut off at an edge shifts them instead of cropping them.
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return;

    // Grain is one value per row (a fine brush stroke runs the whole width), so the picture
    // compresses well; the sheen is a smooth function of x only.
    Rng rng (seed);
    std::vector<float> rows ((size_t) area.getHeight());
    float slow = 0.0f;
    for (auto& v : rows)
    {
        // A one-pole low-pass makes slow bands across neighbouring rows; the next line adds fresh
        // noise for single strokes. Each row draws two numbers, and changing that changes the
        // pattern a seed gives.
        slow = slow * 0.85f + rng.nextSigned() * 0.15f;
        v = rng.nextSigned() * 0.55f + slow * 1.6f;
    }

    std::vector<float> columns ((size_t) area.getWidth());
    for (size_t x = 0; x < columns.size(); ++x)
    {
        const float t = (float) x / (float) columns.size();
        columns[x] = 0.045f * std::cos ((t - 0.32f) * 2.0f * geom::pi * 0.9f)
            + 0.02f * std::cos ((t - 0.7f) * 2.0f * geom::pi * 2.1f);
    }

    Image::BitmapData bd (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        const float vertical = 0.035f * (0.5f - (float) y / (float) area.getHeight());
        for (int x = 0; x < area.getWidth(); ++x)
            bd.setPixelColour (x, y, scaled (base, 1.0f + grain * rows[(size_t) y] + columns[(size_t) x] + vertical));
    }
}

void walnut (Image& image, Rectangle<int> area, uint32_t seed)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return;

    const Noise1 grain (seed, 997);
    const Noise1 figure (seed * 7u + 3u, 389);
    const Colour dark (0xff1f120b), mid (0xff3d2616), light (0xff5e3c22);

    Image::BitmapData bd (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          Image::BitmapData::readWrite);
    const float h = (float) area.getHeight();
    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const float fx = (float) x;
            // The wood lines follow wave instead of y: the figure noise bends them by up to 5
            // pixels, with a knot about every 1 / 0.0031 = 323 pixels, and the sine adds up to
            // 1.6.
            const float wave = (float) y + 5.0f * figure.at (fx * 0.0031f) + 1.6f * std::sin (fx * 0.011f + (float) y * 0.07f);
            const float g1 = grain.at (wave * 0.85f + 17.0f);
            const float g2 = grain.at (wave * 2.9f + 301.0f);
            const float rings = 0.5f + 0.5f * std::sin (wave * 0.42f + 2.0f * figure.at (fx * 0.0013f + 40.0f));
            // With both noises in [-1, 1] this spans about -0.01 to 0.85, centred on 0.42.
            // interpolatedWith takes a proportion from 0 to 1, hence the limit on the next line.
            float t = 0.42f + 0.22f * g1 + 0.10f * g2 + 0.22f * (rings - 0.5f);
            t = juce::jlimit (0.0f, 1.0f, t);
            auto c = t < 0.5f ? dark.interpolatedWith (mid, t * 2.0f) : mid.interpolatedWith (light, (t - 0.5f) * 2.0f);
            // A rounded profile: lit along the top, in shade at the bottom.
            const float yy = (float) y / h;
            // Brightness is 1.18 at the top, crosses 1 at yy = 1 / 2.2, about 0.45, and falls to
            // about 0.87 at the bottom. The factor 0.6 softens the shaded part, and it switches
            // where the term is almost zero, so that no step shows.
            const float profile = 1.0f + 0.18f * (1.0f - yy * 2.2f) * (yy < 0.45f ? 1.0f : 0.6f);
            bd.setPixelColour (x, y, scaled (c, profile));
        }
    }
}

void print (Graphics& g, const String& text, Rectangle<float> box, float height, Colour colour,
            juce::Justification just, float tracking)
{
    g.setColour (colour);
    g.setFont (font (height).withExtraKerningFactor (tracking));
    g.drawText (text, box, just, false);
}

void engrave (Graphics& g, const String& text, Rectangle<float> box, float height,
              juce::Justification just, float tracking, Colour colour)
{
    // The pale copy goes first, 1.1 pixels lower, so the dark text covers all but its lower edge
    // and the letters look cut into the panel.
    print (g, text, box.translated (0.0f, 1.1f), height, Colour (0x73ffffff), just, tracking);
    print (g, text, box, height, colour, just, tracking);
}

Rectangle<float> labelBox (Point<float> centre, float height, float width)
{
    return { centre.x - width * 0.5f, centre.y - height, width, height * 2.0f };
}

Point<float> polar (Point<float> c, float r, float angle, float squash)
{
    // The cosine is subtracted because y grows downwards. squash scales only the vertical part: r
    // = 10 with squash 0.5 lands 5 pixels above c at angle 0, but 10 pixels to the right at a
    // quarter turn.
    return { c.x + r * std::sin (angle), c.y - r * std::cos (angle) * squash };
}

void shadow (Graphics& g, const juce::Path& p, float radius, Point<int> offset, float alpha)
{
    // DropShadow needs a radius above zero, so small parts are held at 1. Callers paint the shape
    // after this, covering the shadow that lies under it.
    juce::DropShadow (juce::Colours::black.withAlpha (alpha), juce::jmax (1, (int) std::lround (radius)), offset)
        .drawForPath (g, p);
}

void screw (Graphics& g, Point<float> c, float r, float slotAngle, bool cross)
{
    juce::Path head;
    head.addEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    g.setColour (Colour (0x55000000));
    g.fillEllipse (c.x - r - 1.5f, c.y - r - 1.0f, r * 2.0f + 3.0f, r * 2.0f + 3.0f);
    shadow (g, head, r * 0.4f, { 0, 1 }, 0.45f);
    g.setGradientFill (juce::ColourGradient (Colour (0xfff2f3f3), c.x - r * 0.6f, c.y - r * 0.7f,
                                             Colour (0xff62656a), c.x + r * 0.6f, c.y + r * 0.8f, false));
    g.fillPath (head);
    g.setColour (Colour (0xcc3a3c40));
    g.drawEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f, 0.9f);

    juce::Path slot;
    slot.addRoundedRectangle (-r * 0.78f, -r * 0.12f, r * 1.56f, r * 0.24f, r * 0.08f);
    // Both bars go into one path, so the translucent highlight below is laid only once where they
    // cross.
    if (cross)
        slot.addRoundedRectangle (-r * 0.12f, -r * 0.78f, r * 0.24f, r * 1.56f, r * 0.08f);
    // The slot is built around the origin, level at angle 0, then turned and moved to c. The
    // highlight's offset comes after the turn, so it stays at the lower right at any slotAngle.
    const auto place = juce::AffineTransform::rotation (slotAngle).translated (c);
    g.setColour (Colour (0x80ffffff));
    g.fillPath (slot, place.translated (0.5f, 0.8f));
    g.setColour (Colour (0xff2b2c2f));
    g.fillPath (slot, place);
}

void groove (Graphics& g, Rectangle<float> r, float corner)
{
    g.setColour (Colour (0x80ffffff));
    g.drawRoundedRectangle (r.translated (0.7f, 0.9f), corner, 1.0f);
    g.setColour (Colour (0x66000000));
    g.drawRoundedRectangle (r, corner, 1.1f);
}

void lens (Graphics& g, Rectangle<float> r, Colour colour, float glow)
{
    juce::Path bezel;
    bezel.addRoundedRectangle (r, r.getHeight() * 0.5f);
    shadow (g, bezel, 3.0f, { 0, 1 }, 0.5f);
    g.setGradientFill (juce::ColourGradient::vertical (Colour (0xffb9bcc0), r.getY(), Colour (0xff3a3c40), r.getBottom()));
    g.fillPath (bezel);

    const auto inner = r.reduced (r.getHeight() * 0.17f);
    juce::Path glass;
    glass.addRoundedRectangle (inner, inner.getHeight() * 0.5f);
    g.setColour (Colour (0xff0d0d0e));
    g.fillRoundedRectangle (inner.expanded (1.0f), inner.getHeight() * 0.5f + 1.0f);

    if (glow > 0.5f)
    {
        // The radius is truncated, so a lit lens must be at least 2 pixels tall to keep it above
        // zero (2 * 0.55 = 1.1 gives 1). Drawn after the bezel, the halo falls on the metal too.
        juce::DropShadow (colour.withAlpha (0.55f), (int) (r.getHeight() * 0.55f), {}).drawForPath (g, glass);
        g.setGradientFill (juce::ColourGradient::vertical (colour.brighter (0.5f), inner.getY(), colour.darker (0.25f), inner.getBottom()));
        g.fillPath (glass);
        juce::ColourGradient hot (Colour (0xb0ffffff), inner.getCentreX(), inner.getCentreY(),
                                  Colour (0x00ffffff), inner.getCentreX() + inner.getWidth() * 0.42f, inner.getCentreY(), true);
        g.setGradientFill (hot);
        g.fillPath (glass);
    }
    else
    {
        // glow sets the brightness only up to 0.5; above that the lit branch looks the same for
        // any value. Here glow 0 gives the dark brown alone, and 0.5 leaves 40 % of it in the mix.
        const auto dim = colour.interpolatedWith (Colour (0xff120c0a), 1.0f - glow * 1.2f);
        g.setGradientFill (juce::ColourGradient::vertical (dim.brighter (0.25f), inner.getY(), dim.darker (0.4f), inner.getBottom()));
        g.fillPath (glass);
    }

    // The glass catches the light along its top.
    auto sheen = inner.reduced (inner.getHeight() * 0.28f, inner.getHeight() * 0.12f).withHeight (inner.getHeight() * 0.36f);
    g.setGradientFill (juce::ColourGradient::vertical (Colour (0x70ffffff), sheen.getY(), Colour (0x00ffffff), sheen.getBottom()));
    g.fillRoundedRectangle (sheen, sheen.getHeight() * 0.5f);
    g.setColour (Colour (0x99000000));
    g.drawRoundedRectangle (inner, inner.getHeight() * 0.5f, 0.8f);
}

void lampButton (Graphics& g, Rectangle<float> body, const String& text, Colour hue, bool lit, float textHeight, int glowRadius)
{
    // The inner corners are cut from this one: a body 20 high gives 3.6, then 2.1 for the glass
    // and 1.6 for the sheen. About 11 pixels of height keep the last at zero.
    const float corner = juce::jmin (6.0f, body.getHeight() * 0.18f);
    juce::Path outer;
    outer.addRoundedRectangle (body, corner);
    const auto inner = body.reduced (3.2f);
    juce::Path glass;
    glass.addRoundedRectangle (inner, corner - 1.5f);

    // The lit halo lies beneath the body, so it spreads over the panel around the button.
    // glowRadius must be above zero here; the unlit button ignores it.
    if (lit)
        juce::DropShadow (hue.withAlpha (0.7f), glowRadius, {}).drawForPath (g, outer);
    else
        shadow (g, outer, 4.0f, { 0, 2 }, 0.55f);

    g.setGradientFill (juce::ColourGradient::vertical (Colour (0xffd9dbde), body.getY(), Colour (0xff4a4d52), body.getBottom()));
    g.fillPath (outer);
    g.setColour (Colour (0xff101011));
    g.fillRoundedRectangle (inner.expanded (0.9f), corner - 0.6f);

    if (lit)
    {
        g.setGradientFill (juce::ColourGradient::vertical (hue.brighter (0.55f), inner.getY(), hue.darker (0.35f), inner.getBottom()));
        g.fillPath (glass);
        juce::ColourGradient hot (Colour (0x8cffffff), inner.getCentreX(), inner.getCentreY(),
                                  Colour (0x00ffffff), inner.getCentreX() + inner.getWidth() * 0.55f, inner.getCentreY(), true);
        g.setGradientFill (hot);
        g.fillPath (glass);
        // Lettering printed on the glass shows dark against the light behind it.
        print (g, text, inner.translated (0.0f, 0.8f), textHeight, Colour (0x40ffffff), juce::Justification::centred, 0.08f);
        print (g, text, inner, textHeight, hue.interpolatedWith (Colour (0xff1a0d02), 0.82f).withAlpha (0.9f), juce::Justification::centred, 0.08f);
    }
    else
    {
        const auto smoke = hue.interpolatedWith (Colour (0xff0e0c0b), 0.84f);
        g.setGradientFill (juce::ColourGradient::vertical (smoke.brighter (0.3f), inner.getY(), smoke.darker (0.5f), inner.getBottom()));
        g.fillPath (glass);
        print (g, text, inner, textHeight, hue.interpolatedWith (Colour (0xff9a9388), 0.55f).withAlpha (0.75f),
               juce::Justification::centred, 0.08f);
    }

    auto sheen = inner.reduced (2.0f).withHeight (inner.getHeight() * 0.42f);
    g.setGradientFill (juce::ColourGradient::vertical (Colour (lit ? 0x50ffffff : 0x26ffffff), sheen.getY(), Colour (0x00ffffff), sheen.getBottom()));
    g.fillRoundedRectangle (sheen, corner - 2.0f);
}

void knobTicks (Graphics& g, Point<float> c, float r0, float r1, int count, float thickness, Colour colour)
{
    g.setColour (colour);
    for (int i = 0; i < count; ++i)
    {
        // Ticks spread over the full 270 degrees with one at each end: 11 ticks stand 27 degrees
        // apart and i = 5 points straight up. A single tick goes to the start of the arc, which
        // avoids dividing by zero.
        const float a = geom::knobAngle (count > 1 ? (float) i / (float) (count - 1) : 0.0f);
        g.drawLine (juce::Line<float> (polar (c, r0, a), polar (c, r1, a)), thickness);
    }
}

void knobLabel (Graphics& g, Point<float> c, float r, float proportion, const String& text, float height)
{
    engrave (g, text, labelBox (polar (c, r, geom::knobAngle (proportion)), height, 80.0f), height,
             juce::Justification::centred, 0.02f);
}

void knob (Graphics& g, Point<float> c, float r, float angle, uint32_t)
{
    // Layers go from the outside in: body, knurled ring, cap, reflections, pointer. Only the
    // ridges and the pointer read angle, so the rest is identical from one angle to the next.
    juce::Path disc;
    disc.addEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    shadow (g, disc, r * 0.2f, { 0, (int) std::lround (r * 0.1f) }, 0.6f);

    g.setGradientFill (juce::ColourGradient::vertical (Colour (0xff454548), c.y - r, Colour (0xff0b0b0c), c.y + r));
    g.fillPath (disc);

    // Knurling turns with the knob; the light on each ridge stays where the lamp is.
    constexpr int ridges = 36;
    const float lightAngle = geom::radians (-40.0f);
    for (int i = 0; i < ridges; ++i)
    {
        const float a = angle + (float) i * 2.0f * geom::pi / (float) ridges;
        const float lit = 0.5f + 0.5f * std::cos (a - lightAngle);
        // Squaring narrows the lit zone: alpha is 0.42 facing the light, 0.165 at a right angle to
        // it (lit = 0.5) and 0.08 on the far side.
        g.setColour (Colour (0xffe6e6e6).withAlpha (0.08f + 0.34f * lit * lit));
        g.drawLine (juce::Line<float> (polar (c, r * 0.83f, a), polar (c, r * 0.975f, a)), juce::jmax (1.0f, r * 0.05f));
    }
    g.setColour (Colour (0x55ffffff));
    g.drawEllipse (c.x - r + 0.6f, c.y - r + 0.6f, r * 2.0f - 1.2f, r * 2.0f - 1.2f, 0.9f);

    const float capR = r * 0.72f;
    juce::Path cap;
    cap.addEllipse (c.x - capR, c.y - capR, capR * 2.0f, capR * 2.0f);
    shadow (g, cap, r * 0.08f, { 0, juce::jmax (1, (int) std::lround (r * 0.04f)) }, 0.7f);
    // Top-to-bottom light only, so every row of the static cap is one colour (small strips).
    juce::ColourGradient capLight (Colour (0xfff3f4f4), 0.0f, c.y - capR, Colour (0xff72767b), 0.0f, c.y + capR, false);
    capLight.addColour (0.35, Colour (0xffd6d8da));
    g.setGradientFill (capLight);
    g.fillPath (cap);
    // Machined (concentric) metal throws two opposite fans of light; they stay put as it turns.
    for (int i = 1; i <= 6; ++i)
    {
        // Six wedges reaching 4 to 24 degrees either side are stacked, so the tint fades outwards:
        // 10 degrees off the centre line is covered by the last four, 22 degrees only by the last.
        const float half = geom::radians (4.0f * (float) i);
        for (float centre : { geom::radians (-45.0f), geom::radians (135.0f) })
        {
            juce::Path fan;
            fan.addPieSegment (c.x - capR, c.y - capR, capR * 2.0f, capR * 2.0f, centre - half, centre + half, 0.0f);
            g.setColour (Colour (centre < 0.0f ? 0x12ffffff : 0x0cffffff));
            g.fillPath (fan);
        }
        for (float centre : { geom::radians (45.0f), geom::radians (-135.0f) })
        {
            juce::Path fan;
            fan.addPieSegment (c.x - capR, c.y - capR, capR * 2.0f, capR * 2.0f, centre - half, centre + half, 0.0f);
            g.setColour (Colour (0x07000000));
            g.fillPath (fan);
        }
    }
    for (int i = 1; i <= 4; ++i)
    {
        const float rr = capR * (0.22f + 0.19f * (float) i);
        g.setColour (Colour ((i % 2) == 0 ? 0x0effffff : 0x0c000000));
        g.drawEllipse (c.x - rr, c.y - rr, rr * 2.0f, rr * 2.0f, juce::jmax (1.0f, r * 0.03f));
    }
    g.setColour (Colour (0x66000000));
    g.drawEllipse (c.x - capR, c.y - capR, capR * 2.0f, capR * 2.0f, 0.9f);
    g.setColour (Colour (0x1a000000));
    g.fillEllipse (c.x - capR * 0.16f, c.y - capR * 0.16f, capR * 0.32f, capR * 0.32f);

    const float w = juce::jmax (2.0f, r * 0.085f);
    // The pointer runs from inside the cap over its edge into the knurling, so it has to come
    // after both: r = 50 gives 10.8 to 47.75 pixels from the centre.
    const juce::Line<float> pointer (polar (c, capR * 0.3f, angle), polar (c, r * 0.955f, angle));
    g.setColour (Colour (0x80000000));
    g.drawLine (pointer, w + 1.4f);
    g.setColour (Colour (0xffe84a25));
    g.drawLine (pointer, w);
}

void trimScrew (Graphics& g, Point<float> c, float r, float angle, bool brass)
{
    juce::Path head;
    head.addEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
    g.setColour (Colour (0x66000000));
    g.fillEllipse (c.x - r - 1.2f, c.y - r - 0.8f, r * 2.0f + 2.4f, r * 2.0f + 2.4f);
    shadow (g, head, r * 0.35f, { 0, 1 }, 0.5f);
    const auto hi = brass ? Colour (0xfff4dc9a) : Colour (0xfff1f2f3);
    const auto lo = brass ? Colour (0xff7a5a22) : Colour (0xff5d6065);
    g.setGradientFill (juce::ColourGradient (hi, c.x - r * 0.6f, c.y - r * 0.7f, lo, c.x + r * 0.6f, c.y + r * 0.8f, false));
    g.fillPath (head);
    g.setColour (Colour (0xaa2f2a22));
    g.drawEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f, 0.8f);

    juce::Path slot;
    // The slot stands upright at angle 0, so angle has the same zero as polar and the knob; in
    // screw the slot lies level at 0.
    slot.addRoundedRectangle (-r * 0.15f, -r * 0.8f, r * 0.3f, r * 1.6f, r * 0.1f);
    const auto place = juce::AffineTransform::rotation (angle).translated (c);
    g.setColour (Colour (0x70ffffff));
    g.fillPath (slot, place.translated (0.4f, 0.7f));
    g.setColour (Colour (0xff25221d));
    g.fillPath (slot, place);

    if (! brass) // trimmers carry an index at one end of the slot; the meter's zero screw does not
    {
        juce::Path mark;
        // Built at the upper end of the unturned slot, from 0.76r to 0.34r above the centre, and
        // placed by the same transform, so it shows which end of the slot angle refers to.
        mark.addRoundedRectangle (-r * 0.09f, -r * 0.76f, r * 0.18f, r * 0.42f, r * 0.06f);
        g.setColour (Colour (0xffff5a2e));
        g.fillPath (mark, place);
    }
}

void toggleSwitch (Graphics& g, Rectangle<float> frame, bool up)
{
    const auto c = frame.getCentre();
    const float s = juce::jmin (frame.getWidth(), frame.getHeight());
    const float nutR = s * 0.36f;

    juce::Path nut;
    nut.addPolygon (c, 6, nutR, geom::pi / 6.0f);
    shadow (g, nut, 2.0f, { 0, 1 }, 0.55f);
    g.setGradientFill (juce::ColourGradient (Colour (0xffeeeff0), c.x - nutR, c.y - nutR, Colour (0xff5a5d62), c.x + nutR, c.y + nutR, false));
    g.fillPath (nut);
    g.setColour (Colour (0x99202224));
    g.strokePath (nut, juce::PathStrokeType (0.7f));
    g.setColour (Colour (0xff141516));
    g.fillEllipse (c.x - nutR * 0.52f, c.y - nutR * 0.52f, nutR * 1.04f, nutR * 1.04f);

    const float dir = up ? -1.0f : 1.0f;
    const float tipY = c.y + dir * frame.getHeight() * 0.36f;
    const float bw = nutR * 0.36f, tw = nutR * 0.26f;
    juce::Path lever;
    lever.startNewSubPath (c.x - bw, c.y);
    lever.lineTo (c.x + bw, c.y);
    lever.lineTo (c.x + tw, tipY);
    lever.lineTo (c.x - tw, tipY);
    lever.closeSubPath();
    const float ballR = tw * 1.45f;
    // The ball joins the lever's path so that both share one shadow and one gradient. Its radius,
    // 0.377 of the nut's, is a little over the lever's half width at the base, 0.36.
    lever.addEllipse (c.x - ballR, tipY - ballR, ballR * 2.0f, ballR * 2.0f);
    shadow (g, lever, 2.0f, { 1, 2 }, 0.5f);
    g.setGradientFill (juce::ColourGradient (Colour (0xfffafafa), c.x - bw, c.y, Colour (0xff6a6d72), c.x + bw, c.y, false));
    g.fillPath (lever);
    g.setColour (Colour (0x88303236));
    g.strokePath (lever, juce::PathStrokeType (0.6f));
    g.setColour (Colour (0xaaffffff));
    g.fillEllipse (c.x - ballR * 0.5f, tipY - ballR * 0.6f, ballR * 0.6f, ballR * 0.5f);
}
}
