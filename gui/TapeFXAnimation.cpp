#include "TapeFXAnimation.h"

#include "ArtBounds.h"
#include "EmbeddedResources.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"

namespace
{
    constexpr int rightReelPeriodMs = 25;
    constexpr int leftReelPeriodMs = 17;
    constexpr int transportPeriodMs = 10;
    constexpr int fadePeriodMs = 40;

    constexpr float accelerationStep = 0.042f;
    constexpr float slowFallStep = 0.084f; // IPS SW 0
    constexpr float fastFallStep = 0.056f; // IPS SW 1
    constexpr float stopSpeed = 0.55f;
    constexpr float fadeStep = 0.2f;

    /** One fade step of level towards target; a level within half a step of it lands on it, so
        every fade ends after its five steps (0.2 does not add up to exactly 1 in floats). */
    float stepTowards (float level, float target)
    {
        const float next = level < target ? juce::jmin (target, level + fadeStep) : juce::jmax (target, level - fadeStep);
        return std::abs (target - next) < 0.5f * fadeStep ? target : next;
    }

    void drawFrame (juce::Graphics& g, SizedArt& strip, int frame, juce::Rectangle<float> area, float opacity)
    {
        if (opacity <= 0.0f)
            return;
        g.setOpacity (juce::jmin (1.0f, opacity));
        strip.draw (g, frame, area);
    }
}

TapeFXAnimation::TapeFXAnimation (PluginProcessor& p)
    : processor (p)
{
    auto& state = processor.getParameterState();
    bypassValue = state.getRawParameterValue (ids::bypass);
    ipsValue = state.getRawParameterValue (ids::tapeSpeed);
    formulaValue = state.getRawParameterValue (ids::tapeFormula);
    tapeModeValue = state.getRawParameterValue (ids::tapeMode);

    // The timers start once the deck is on screen; the first transport step runs now.
    stepTransport();
    lastIps = (int) loadParameterValue (ipsValue);
    settleFades();
}

TapeFXAnimation::~TapeFXAnimation()
{
    // Nothing may tick into the strips while the members holding them go.
    for (int id : { rightReelTimer, leftReelTimer, transportTimer, fadeTimer })
        stopTimer (id);
}

juce::Rectangle<float> TapeFXAnimation::artArea (const juce::Component& c, float x, float y, float w, float h)
{
    const auto frame = art::frameOf (c, 330.0f);
    return { (float) frame.x (x), (float) frame.y (y), (float) frame.x (w), (float) frame.y (h) };
}

void TapeFXAnimation::releaseHiddenFormula()
{
    // Only the shown formula's reels are held: a strip at no strength is not drawn at all.
    if (level900 <= 0.0f)
    {
        reelR900.release();
        reelL900.release();
    }
    if (level456 <= 0.0f)
    {
        reelR456.release();
        reelL456.release();
    }
}

//==============================================================================
void TapeFXAnimation::showingChanged (bool showing)
{
    if (! showing)
    {
        for (int id : { rightReelTimer, leftReelTimer, transportTimer, fadeTimer })
            stopTimer (id);
        // A hidden deck holds no pictures; they are made again when it shows.
        for (auto* art : { &reelR900, &reelR456, &reelL900, &reelL456, &headSpin, &headModule, &thruOverlay })
            art->release();
        return;
    }

    // Whatever changed while nobody looked shows in its final picture, as on opening.
    settleFades();
    startTimer (transportTimer, transportPeriodMs);
    startTimer (fadeTimer, fadePeriodMs);
    if (turning)
    {
        startTimer (rightReelTimer, rightReelPeriodMs);
        startTimer (leftReelTimer, leftReelPeriodMs);
    }
    repaint();
}

void TapeFXAnimation::settleFades()
{
    thruLevel = loadParameterValue (tapeModeValue) == 1.0f ? maxLevel : 0.0f;
    const auto formula = loadParameterValue (formulaValue);
    level900 = formula == 0.0f ? maxLevel : 0.0f;
    level456 = formula == 1.0f ? maxLevel : 0.0f;
    releaseHiddenFormula();
}

void TapeFXAnimation::setTurning (bool shouldTurn)
{
    turning = shouldTurn;
    if (turning && visibility.isShowing())
    {
        startTimer (rightReelTimer, rightReelPeriodMs);
        startTimer (leftReelTimer, leftReelPeriodMs);
    }
    else if (! turning)
    {
        stopTimer (rightReelTimer);
        stopTimer (leftReelTimer);
    }
}

void TapeFXAnimation::timerCallback (int timerID)
{
    if (visibility.stoppedShowing())
        return;

    switch (timerID)
    {
        case rightReelTimer:
            advanceReel (reelRPosition, reelRFrameCount);
            if (! reelsHidden())
                repaint (reelRArea.getSmallestIntegerContainer());
            break;
        case leftReelTimer:
            advanceReel (reelLPosition, reelLFrameCount);
            if (! reelsHidden())
                repaint (reelLArea.getSmallestIntegerContainer());
            repaint (headSpinArea.getSmallestIntegerContainer());
            break;
        case transportTimer: stepTransport(); break;
        case fadeTimer: stepFades(); break;
        default: break;
    }
}

bool TapeFXAnimation::reelsHidden() const noexcept
{
    // The empty-deck picture is opaque over both reels: at full strength nothing of them shows.
    return thruLevel >= maxLevel;
}

void TapeFXAnimation::advanceReel (float& position, int frameCount)
{
    // A full turn starts again at exactly frame 0, not at the remainder.
    position += 0.5f + speed;
    if (position >= (float) frameCount)
        position = 0.0f;
}

void TapeFXAnimation::stepTransport()
{
    const bool playing = processor.isHostPlaying();
    const auto ipsSetting = loadParameterValue (ipsValue);
    const bool bypassed = loadParameterValue (bypassValue) != 0.0f;
    const int ips = (int) ipsSetting;

    if (playing != lastPlaying || bypassed != lastBypassed || ips != lastIps)
    {
        targetSpeed = (float) (ipsSetting == 0.0f ? lowSpeed : highSpeed);
        if (ips != lastIps && playing)
        {
            if (lastIps > ips)
                slowing = decaying = true; // down to the lower tape speed, still turning
            else
                accelerating = true;
        }
        lastPlaying = playing;
        lastBypassed = bypassed;
        lastIps = ips;
    }

    if (playing && ! bypassed)
    {
        if (! turning)
        {
            accelerating = true;
            setTurning (true);
        }
    }
    else if (turning)
    {
        decaying = true;
    }

    if (accelerating)
    {
        speed += accelerationStep;
        if (speed >= targetSpeed)
            accelerating = false;
    }

    if (decaying)
    {
        if (slowing && speed <= (float) lowSpeed)
        {
            slowing = decaying = false;
        }
        else if (! slowing && speed <= stopSpeed)
        {
            decaying = false;
            setTurning (false); // the reels stand on their current frames
        }
        // One last step is taken after the flag clears.
        speed -= ipsSetting == 0.0f ? slowFallStep : fastFallStep;
    }
}

void TapeFXAnimation::stepFades()
{
    const auto tapeMode = loadParameterValue (tapeModeValue);
    if ((tapeMode == 1.0f && thruLevel < maxLevel) || (tapeMode == 0.0f && thruLevel > 0.0f))
    {
        thruLevel = stepTowards (thruLevel, tapeMode == 1.0f ? maxLevel : 0.0f);
        repaint();
    }

    // The picture of the new formula comes up underneath first (nothing to repaint while the reels
    // stand), then the old one fades out over it.
    const auto formula = loadParameterValue (formulaValue);
    auto fade = [this] (float& rising, float& falling, SizedArt& risingR, SizedArt& risingL, const SizedArt& fallingR,
                        const SizedArt& fallingL) {
        if (rising < maxLevel)
        {
            // The new formula's reels are made off the message thread, at the size the old ones
            // are drawn at, before its picture starts to come up: the fade waits for them, not the
            // paint, and then runs as it always does.
            if (rising <= 0.0f)
            {
                risingR.prepareInBackground (fallingR.getLastSize());
                risingL.prepareInBackground (fallingL.getLastSize());
                if (! risingR.isReady() || ! risingL.isReady())
                    return;
            }
            rising = stepTowards (rising, maxLevel);
        }
        else if (falling > 0.0f)
        {
            falling = stepTowards (falling, 0.0f);
            repaint (reelRArea.getSmallestIntegerContainer());
            repaint (reelLArea.getSmallestIntegerContainer());
            releaseHiddenFormula();
        }
    };
    if (formula == 0.0f)
        fade (level900, level456, reelR900, reelL900, reelR456, reelL456);
    else if (formula == 1.0f)
        fade (level456, level900, reelR456, reelL456, reelR900, reelL900);
}

//==============================================================================
void TapeFXAnimation::drawReelPair (juce::Graphics& g, juce::Rectangle<float> area, SizedArt& strip900,
                                    SizedArt& strip456, int frame)
{
    // The current formula's picture lies underneath, the fading one on top.
    if (loadParameterValue (formulaValue) == 0.0f)
    {
        drawFrame (g, strip900, frame, area, level900);
        drawFrame (g, strip456, frame, area, level456);
    }
    else
    {
        drawFrame (g, strip456, frame, area, level456);
        drawFrame (g, strip900, frame, area, level900);
    }
}

void TapeFXAnimation::paint (juce::Graphics& g)
{
    reelRArea = artArea (*this, 97.0f, 110.0f, 604.0f, 342.0f);
    drawReelPair (g, reelRArea, reelR900, reelR456, (int) reelRPosition);

    reelLArea = artArea (*this, 868.0f, 110.0f, 605.0f, 342.0f);
    drawReelPair (g, reelLArea, reelL900, reelL456, (int) reelLPosition);

    g.setOpacity (1.0f);
    headModuleArea = artArea (*this, 644.0f, 319.0f, 281.0f, 265.0f);
    headModule.draw (g, 0, headModuleArea);

    headSpinArea = artArea (*this, 709.0f, 387.0f, 150.0f, 201.0f);
    drawFrame (g, headSpin, (int) reelRPosition, headSpinArea, 1.0f);

    if (thruLevel > 0.0f)
    {
        g.setOpacity (thruLevel);
        thruOverlay.draw (g, 0, getLocalBounds().toFloat());
    }
}
