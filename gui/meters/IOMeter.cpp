/*
 * Draws a two-needle level meter with held peak readouts, an overload lamp or glow, and an option
 * button. A 30 ms timer polls the level getters, advances the peak holds and the overload
 * detector, then asks for a repaint. Painting also changes state: it pushes one sample through
 * each envelope follower, so needle motion depends on paints as well as ticks. Without a processor
 * the needles still follow their getters, but the glow stays at 0 and a click stores nothing.
 */
#include "IOMeter.h"

#include "Decibels.h"
#include "EmbeddedResources.h"
#include "JuceCompat.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "ProcessWideFlags.h"
#include "StateTree.h"

#include <cmath>

namespace meters
{
    namespace
    {
        constexpr float needleLow = -60.0f, needleHigh = 12.0f;
        constexpr float modernTop = 0.0f;
        constexpr float classicKnee = -38.0f;
        constexpr float classicTop = -15.0f;
        constexpr double holdRampSeconds = 0.005;
        constexpr int holdJumpSteps = 300; // more than a whole ramp: a new peak shows at once
        constexpr int holdFallSteps = 20;  // 20 of the ramp's 220 steps per tick
        constexpr int inputHoldMs = 1000, outputHoldMs = 800, overloadLampMs = 150;

        // Takes its opacity from the graphics context, so callers set that first; an invalid image
        // draws nothing.
        void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
        {
            if (image.isValid())
                g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
        }
    }

    IOMeter::IOMeter (PluginProcessor* p, LevelGetter inputPeak, LevelGetter inputVuSource,
                      LevelGetter outputPeak, LevelGetter outputVuSource, int meterChannel)
        : processor (p),
          inputPeakGetter (std::move (inputPeak)),
          inputVuGetter (std::move (inputVuSource)),
          outputPeakGetter (std::move (outputPeak)),
          outputVuGetter (std::move (outputVuSource)),
          channel (meterChannel)
    {
        inputHold.reset ((double) nominalRate, holdRampSeconds);
        outputHold.reset ((double) nominalRate, holdRampSeconds);
        startTimer (levelTimer, 30);

        for (auto* follower : { &inputFollower, &outputFollower })
        {
            // The followers are prepared for nominalRate but get one sample per paint, so their
            // attack and release are not real-time durations.
            follower->prepare ({ (double) nominalRate, 1, 1 });
            follower->setAttackTime (baseAttack);
            follower->setReleaseTime (baseRelease);
        }

        glowImages = { K507_IMAGE (K507_VU_overload_L_mid_png), K507_IMAGE (K507_VU_overload_L_high_png),
                       K507_IMAGE (K507_VU_overload_R_mid_png), K507_IMAGE (K507_VU_overload_R_high_png) };
        ledOffImage = K507_IMAGE (K507_VU_overload_LED_OFF_png);
        ledOnImage = K507_IMAGE (K507_VU_overload_LED_ON_png);

        // Stored on/off options hold state + 1; a missing option (-1) leaves -2, which reads as on.
        int k = -1;
        if (processor != nullptr)
        {
            k = StateTree::readSwitch (processor->getGlobalOption (ids::ioRawIn, ids::extraSection)) - 1;
            tapeModeValue = processor->getParameterState().getRawParameterValue (ids::tapeMode);
        }
        // No processor, or a switch read as 0, counts as off; stored 1 gives 0 (off) and stored 2
        // gives 1 (on).
        if (k == -1)
            k = 0;

        optionButton.setClickingTogglesState (true);
        optionButton.setLookAndFeel (&optionLook);
        addAndMakeVisible (optionButton);
        optionButton.addListener (this);

        ioRawInEnabled.exchange ((float) k);
        // Without a notification, restoring the setting does not run buttonClicked and write it
        // back.
        optionButton.setToggleState (k != 0, juce::dontSendNotification);
    }

    IOMeter::~IOMeter()
    {
        stopTimer (levelTimer);
        stopTimer (inputHoldTimer);
        stopTimer (outputHoldTimer);
        stopTimer (overloadTimer);
        optionButton.removeListener (this);
        // The button must let go of optionLook before either is destroyed.
        optionButton.setLookAndFeel (nullptr);
    }

    //==============================================================================
    float IOMeter::readLevel (const LevelGetter& getter) noexcept
    {
        // A null getter reads as the floor. So does a NaN or an infinity: jlimit would let NaN
        // through to the holds and followers.
        const float value = getter != nullptr ? getter() : decibels::floorDb;
        return std::isfinite (value) ? value : decibels::floorDb;
    }

    void IOMeter::timerCallback (int timerID)
    {
        switch (timerID)
        {
            case levelTimer:
                // Peaks are raised by 3 dB before clamping, so a reading of -20 shows as -17 and
                // +10 stops at 12. The VU values below get no offset and feed just the overload
                // detector.
                inputLevel = juce::jlimit (needleLow, needleHigh, readLevel (inputPeakGetter) + 3.0f);
                inputVu = juce::jlimit (needleLow, needleHigh, readLevel (inputVuGetter));
                updateHold (inputHold, inputHoldExpired, inputLevel, inputHoldTimer, inputHoldMs);

                outputLevel = juce::jlimit (needleLow, needleHigh, readLevel (outputPeakGetter) + 3.0f);
                outputVu = juce::jlimit (needleLow, needleHigh, readLevel (outputVuGetter));
                updateHold (outputHold, outputHoldExpired, outputLevel, outputHoldTimer, outputHoldMs);

                updateOverloadDetector();
                repaint();
                break;

            case inputHoldTimer:
                // MultiTimer timers repeat, so stopping it here makes the hold a one-shot.
                stopTimer (inputHoldTimer);
                inputHoldExpired = true;
                break;

            case outputHoldTimer:
                stopTimer (outputHoldTimer);
                outputHoldExpired = true;
                break;

            case overloadTimer:
                stopTimer (overloadTimer);
                overloadLampOn = false;
                repaint (getLampArea());
                break;

            default:
                break;
        }
    }

    // A level at or above the held value shows at once and restarts the hold time, so a steady
    // level keeps its hold alive. After expiry the value falls 20 of 220 steps per tick: an 11 dB
    // gap closes by 1 dB on the first tick. A changed level restarts the ramp from the current
    // value, so the fall then slows as it nears the level.
    void IOMeter::updateHold (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& hold, bool& expired,
                              float level, int holdTimer, int holdMs)
    {
        if (level >= hold.getCurrentValue())
        {
            hold.setTargetValue (level);
            hold.skip (holdJumpSteps);
            expired = false;
            startTimer (holdTimer, holdMs);
        }
        else if (expired)
        {
            hold.setTargetValue (level);
            hold.skip (holdFallSteps);
        }
    }

    // Hold and lamp timers run on while hidden, and stop themselves. The running check avoids
    // restarting the period when the meter is already showing.
    void IOMeter::showingChanged (bool showing)
    {
        if (! showing)
            stopTimer (levelTimer);
        else if (! isTimerRunning (levelTimer))
            startTimer (levelTimer, 30);
    }

    // The peak follows rising output and arms the lamp once output stops rising while the peak is
    // above the input. Arming lasts until input exceeds -10. With input -8, output -5 and an old
    // peak of -20, tick one sets the peak to -5; tick two arms, lights the lamp and resets the
    // peak to -8. This repeats every two ticks, about 60 ms, so the 150 ms lamp stays lit.
    void IOMeter::updateOverloadDetector()
    {
        // Compares the output with the input on purpose: the lamp marks the machine adding level.
        if (outputVu > overloadPeak)
            overloadPeak = outputVu;
        else if (overloadPeak > inputVu)
            overloadArmed = true;

        if (inputVu > -10.0f && overloadArmed)
        {
            overloadArmed = false;
            overloadLampOn = true;
            startTimer (overloadTimer, overloadLampMs);
            overloadPeak = inputVu;
        }
    }

    //==============================================================================
    int IOMeter::needleFrame (double levelDb, int theme, int frameCount) noexcept
    {
        double p;
        if (theme == 1)
        {
            // The cubic gives about 0.079 at -38, meeting the straight line's 0.08, and about 0.94
            // at -15. Further down it would turn negative, so the line takes over and reaches 0 at
            // -60.
            const double v = juce::jlimit ((double) needleLow, (double) classicTop, levelDb);
            p = v > classicKnee ? 0.000114526 * v * v * v + 0.0110098 * v * v + 0.36455 * v + 4.31829
                                : (v - needleLow) * 0.08 / (classicKnee - needleLow);
        }
        else
        {
            const double v = juce::jlimit ((double) needleLow, (double) modernTop, levelDb);
            // With 101 frames, -20 dB gives (40 / 60)^3.1, about 0.28, so frame 28; 0 dB and above
            // give the last frame.
            p = std::pow ((v - needleLow) / (modernTop - needleLow), 3.1);
        }

        const int frame = (int) std::round ((frameCount - 1) * p);
        // With no frames the result is -1, never an index into an empty strip.
        return frame >= 0 && frame < frameCount ? frame : -1;
    }

    // Opacity grows linearly to full at a sum of 10 dB: 7.5 gives 0.75. There is no lower clamp,
    // so the sum must not be negative.
    float IOMeter::glowOpacity (double bandChangeSumDb, float tapeMode, bool hostPlaying, float inputNeedleDb) noexcept
    {
        if (tapeMode == 1.0f || ! hostPlaying || inputNeedleDb < -55.0f || ! std::isfinite (bandChangeSumDb))
            return 0.0f;
        return (float) (juce::jmin (bandChangeSumDb, 10.0) / 10.0);
    }

    float IOMeter::currentGlowOpacity() const
    {
        if (processor == nullptr)
            return 0.0f;

        double sum = 0.0;
        for (int band = 0; band < 5; ++band)
            sum += std::abs (processor->getBandLevelValue (band));

        const float tapeMode = tapeModeValue != nullptr ? tapeModeValue->load (std::memory_order_relaxed) : 0.0f;
        // inputLevel already includes the 3 dB offset, so the -55 gate matches a getter reading of
        // -58.
        return glowOpacity (sum, tapeMode, processor->isHostPlaying(), inputLevel);
    }

    juce::Colour IOMeter::readoutColour (float value) noexcept
    {
        return value >= -3.0f ? juce::Colour (0xff8b0000) : juce::Colour (0xff000000);
    }

    juce::Rectangle<int> IOMeter::getLampArea() const noexcept
    {
        const int w = getWidth(), h = getHeight();
        // Both sides come from the width, which keeps the lamp square at any aspect ratio.
        return { (int) ((float) w * 0.83f), (int) ((float) h * 0.13f), (int) ((float) w * 0.1f), (int) ((float) w * 0.1f) };
    }

    juce::Rectangle<int> IOMeter::getReadoutArea (bool output) const noexcept
    {
        const int w = getWidth(), h = getHeight();
        // Positions are on a 784 x 255 layout. Multiplying before the integer division matters: 60
        // / 784 alone would be 0.
        return { output ? w * 530 / 784 : w * 60 / 784, h * 185 / 255, w * 170 / 784, h * 50 / 255 };
    }

    // Smooths linear gain rather than decibels: -20 dB enters the follower as 0.1 and is converted
    // back to pick the frame. Each call advances the follower, so call it once per needle in a
    // paint.
    int IOMeter::drawNeedle (juce::Graphics& g, float level, EnvelopeFollower& follower, SizedArt& frames)
    {
        const float lin = level > decibels::floorDb ? std::pow (10.0f, level * 0.05f) : 0.0f;
        const double env = follower.processSample ((double) lin);
        const double d = decibels::dbOfGain (env);

        const int frame = needleFrame (d, vuTheme, needleFrameCount);
        frames.draw (g, frame, needleArea);
        return frame;
    }

    void IOMeter::drawReadout (juce::Graphics& g, juce::Rectangle<int> area, float value)
    {
        g.setColour (readoutColour (value).withMultipliedAlpha (0.7f));
        g.drawFittedText (juce::String (value, 2), area, juce::Justification::centred, 1);
    }

    void IOMeter::paint (juce::Graphics& g)
    {
        const float w = (float) getWidth(), h = (float) getHeight();

        g.setFont (K507_FONT (14.0f, juce::Font::plain)
                       .withHorizontalScale (0.8f)
                       .withHeight (juce::jlimit (0.1f, 10000.0f, h * 0.13f))
                       .boldened());

        lastFrames[1] = drawNeedle (g, outputLevel, outputFollower, redNeedle);
        // Drawn second, so the input needle lies over the output needle.
        lastFrames[0] = drawNeedle (g, inputLevel, inputFollower, blackNeedle);

        drawReadout (g, getReadoutArea (false), inputHold.getCurrentValue());
        drawReadout (g, getReadoutArea (true), outputHold.getCurrentValue());

        lastGlow = currentGlowOpacity();
        const juce::Rectangle<float> lamp (w * 0.83f, h * 0.13f, w * 0.1f, w * 0.1f);

        // The readouts leave a 0.7 alpha colour in the context, which the images would otherwise
        // inherit.
        g.setOpacity (1.0f);
        if (vuTheme == 1)
        {
            drawStretched (g, ledOffImage, lamp);
            if (overloadLampOn)
                drawStretched (g, ledOnImage, lamp);
        }
        else if (vuTheme == 0 && lastGlow > 0.0f)
        {
            g.setOpacity (lastGlow);
            const auto bounds = getLocalBounds().toFloat();
            // Channel 0 uses the first pair of glow images, any other channel the second.
            const size_t first = channel == 0 ? 0u : 2u;
            drawStretched (g, glowImages[first], bounds);
            drawStretched (g, glowImages[first + 1], bounds);
        }
    }

    void IOMeter::resized()
    {
        const float w = (float) getWidth(), h = (float) getHeight();
        needleArea = { w * 0.17f, h * 0.3f, w * 0.7f, h * 0.58f };

        const int bw = getWidth(), bh = getHeight();
        optionButton.setBounds (bw * 90 / 784, bh * 150 / 255, bw * 82 / 784, bh * 50 / 255);
        // Needs the button's new size, so it follows setBounds.
        optionLook.setImageBounds ((float) optionButton.getWidth(), (float) optionButton.getHeight(), 0, 0, 0, 0);
    }

    //==============================================================================
    void IOMeter::buttonClicked (juce::Button* b)
    {
        if (b != &optionButton || processor == nullptr)
            return;

        // The button toggles itself before this callback, so this is the new state. It is stored
        // plus one, as the constructor expects.
        const int s = optionButton.getToggleState() ? 1 : 0;
        processor->setStateValue (s + 1, ids::ioRawIn, ids::extraSection);
        processor->queueGlobalOption (s + 1, ids::ioRawIn, ids::extraSection);
        ioRawInEnabled.exchange ((float) s);
        processor->stateChanged = true;

        if (partnerButton != nullptr)
        {
            // No notification, so the partner does not answer with a click of its own.
            partnerButton->setToggleState (s != 0, juce::dontSendNotification);
            partnerButton->repaint();
        }
    }

    // Scales both times from their base values, so repeated calls do not accumulate. Positive x
    // acts more strongly: 1 gives 1.6 times the base, -1 gives 0.9 times, and 0 restores it.
    void IOMeter::setScrew (float x)
    {
        const float f = x > 0.0f ? 0.6f : 0.1f;
        const float attack = baseAttack + baseAttack * f * x;
        const float release = baseRelease + baseRelease * f * x;

        for (auto* follower : { &inputFollower, &outputFollower })
        {
            follower->setAttackTime (attack);
            follower->setReleaseTime (release);
        }
    }
} // namespace meters
