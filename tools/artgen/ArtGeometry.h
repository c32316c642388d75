#pragma once

#include <cmath>

/**
    Geometry that the artwork and the editor's code must agree on, in pixels of the 2x artwork.

    The knobs' film strips and the scales printed around them share one sweep; the VU needles'
    frames and the printed meter scales share one pivot, one sweep and the two level laws of the
    meter, so a needle held at a level rests exactly on that level's mark.
*/
namespace geom
{
constexpr float pi = 3.14159265358979f;
inline float radians (float degrees) { return degrees * pi / 180.0f; }

// Every knob, screw and trimmer turns through the same 270 degree arc, 0 = straight up.
constexpr float knobStartDegrees = -135.0f;
constexpr float knobEndDegrees = 135.0f;
inline float knobAngle (float proportion)
{
    return radians (knobStartDegrees + (knobEndDegrees - knobStartDegrees) * proportion);
}

// The input and output gains are -18..18 dB with a symmetric skew of 0.8 about 0 dB.
inline float gainProportion (float db)
{
    const float d = db / 18.0f;
    const float shaped = std::pow (std::abs (d), 0.8f);
    return 0.5f * (1.0f + (d < 0.0f ? -shaped : shaped));
}

// A VU meter is 404 x 203 art pixels; the needle strip is stretched into this part of it.
constexpr float meterWidth = 404.0f;
constexpr float meterHeight = 203.0f;
constexpr float needleAreaX = meterWidth * 0.17f;
constexpr float needleAreaY = meterHeight * 0.3f;
constexpr float needleAreaW = meterWidth * 0.7f;
constexpr float needleAreaH = meterHeight * 0.58f;
constexpr int needleFrameWidth = 269;
constexpr int needleFrameHeight = 122;
constexpr int needleFrames = 140;

// Needle pivot (below the window, hidden by the face's lower mask) and sweep, meter-local.
constexpr float pivotX = 202.0f;
constexpr float pivotY = 252.0f;
constexpr float needleLength = 184.0f;
constexpr float sweepDegrees = 38.0f; // frame 0 at -38, the last frame at +38

inline float needleAngleForFrame (float frame)
{
    return radians (-sweepDegrees + 2.0f * sweepDegrees * frame / (float) (needleFrames - 1));
}

/** The frame a needle settles on for a proportion p of the scale (rounding halves away from 0). */
inline int frameForProportion (double p)
{
    return (int) std::round ((needleFrames - 1) * p);
}

/** Modern scale, -60 .. 0 dB. */
inline double modernProportion (double db)
{
    const double v = db < -60.0 ? -60.0 : (db > 0.0 ? 0.0 : db);
    return std::pow ((v + 60.0) / 60.0, 3.1);
}

/** Classic scale, -60 .. -15 dB with its knee at -38 dB (0 VU sits near -18 dB). */
inline double classicProportion (double db)
{
    const double v = db < -60.0 ? -60.0 : (db > -15.0 ? -15.0 : db);
    if (v > -38.0)
        return 0.000114526 * v * v * v + 0.0110098 * v * v + 0.36455 * v + 4.31829;
    return (v + 60.0) * 0.08 / 22.0;
}

/** The needle angle (radians) for a level on either scale. */
inline float needleAngleForLevel (double db, bool classic)
{
    return needleAngleForFrame ((float) frameForProportion (classic ? classicProportion (db)
                                                                    : modernProportion (db)));
}

// Meter faces, meter-local: the two faces leave a gap between the meters for the VU screw.
constexpr float faceX = 20.0f, faceY = 12.0f, faceW = 364.0f, faceH = 182.0f;

// The deck: frame-local centre of every reel, and the flattening of the deck's perspective.
constexpr float reelCentreX = 302.0f;
constexpr float reelCentreY = 158.0f;
constexpr float reelRadius = 292.0f;
constexpr float deckTilt = 0.52f;
}
