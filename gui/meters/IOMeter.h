#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

#include "ButtonLAF.h"
#include "EnvelopeFollower.h"
#include "MToggleButton.h"
#include "ShowingWatcher.h"
#include "SizedArt.h"

class PluginProcessor;

namespace meters
{
    /**
    The needle meter of the main panel, one per channel, drawn over the meter face that the panel
    paints in its background: a black needle for the input level and a red one for the output,
    two readouts with peak hold, the glow (modern theme) or the overload lamp (classic theme), and
    the RAW + IN option button that chooses where the processor takes the input readings.

    Levels come from four getters (input peak, input VU, output peak, output VU, in dB) that the
    panel builds on the processor's meter accessors. Timer 0 polls them every 30 ms; the needles
    move one ballistic step per paint.

    Message thread only. The getters and the processor reads (play state, Tape SW, the bands'
    level values) go through the processor's atomics; nothing here takes a lock.
*/
    class IOMeter : public juce::Component,
                    public juce::MultiTimer,
                    public juce::Slider::Listener,
                    public juce::Button::Listener
    {
    public:
        using LevelGetter = std::function<float()>;

        IOMeter (PluginProcessor* processor, LevelGetter inputPeak, LevelGetter inputVu,
                 LevelGetter outputPeak, LevelGetter outputVu, int channel);
        ~IOMeter() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void timerCallback (int timerID) override;
        void sliderValueChanged (juce::Slider*) override {}
        void buttonClicked (juce::Button*) override;

        /** Trims the needle ballistics (-5 slow ... 5 fast is the knob's range); where the needles
        point does not change. */
        void setScrew (float x);

        enum TimerIds {
            levelTimer = 0,      ///< polls the levels (30 ms)
            inputHoldTimer = 1,  ///< one-shot: the input readout's hold has run out
            outputHoldTimer = 2, ///< one-shot: the output readout's hold has run out
            overloadTimer = 5    ///< one-shot: the overload lamp goes out
        };

        /** 0 modern, 1 classic; the panel writes it, then repaints the meter. */
        int vuTheme = 0;
        /** The other meter's option button, kept in step on a click (set by the panel). */
        juce::Button* partnerButton = nullptr;

        //==============================================================================
        /** The frame a needle shows for a smoothed level in dB, or -1 when there is none. */
        static int needleFrame (double levelDb, int theme, int frameCount = 140) noexcept;

        /** Opacity of the modern glow: the bands' summed gain change, capped at 10 dB, over 10;
        0 under Tape SW (exactly 1), with the host stopped or with the input needle below -55. */
        static float glowOpacity (double bandChangeSumDb, float tapeMode, bool hostPlaying, float inputNeedleDb) noexcept;

        // What the meter holds, for the panel's tests and snapshots.
        float getInputHold() const noexcept { return inputHold.getCurrentValue(); }
        float getOutputHold() const noexcept { return outputHold.getCurrentValue(); }
        float getInputLevel() const noexcept { return inputLevel; }
        float getOutputLevel() const noexcept { return outputLevel; }
        bool isOverloadLampOn() const noexcept { return overloadLampOn; }
        /** Frames drawn by the last paint: [0] black (input), [1] red (output); -1 for none. */
        std::array<int, 2> getLastFrames() const noexcept { return lastFrames; }
        /** The glow opacity used by the last paint. */
        float getLastGlowOpacity() const noexcept { return lastGlow; }
        const EnvelopeFollower& getInputFollower() const noexcept { return inputFollower; }
        juce::Rectangle<int> getLampArea() const noexcept;
        juce::Rectangle<int> getReadoutArea (bool output) const noexcept;

        /** The readout's colour for a held value: dark red from -3.0 dB up. */
        static juce::Colour readoutColour (float value) noexcept;

        MToggleButton& getOptionButton() noexcept { return optionButton; }

    private:
        /** A getter's value, with anything non-finite read as the floor. */
        static float readLevel (const LevelGetter& getter) noexcept;
        /** Moves one readout: a new peak shows at once and is held; an expired hold falls 1/11 of
        the way per tick. */
        void updateHold (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& hold, bool& expired,
                         float level, int holdTimer, int holdMs);
        void updateOverloadDetector();
        void showingChanged (bool showing);
        int drawNeedle (juce::Graphics&, float level, EnvelopeFollower&, SizedArt& frames);
        void drawReadout (juce::Graphics&, juce::Rectangle<int> area, float value);
        float currentGlowOpacity() const;

        PluginProcessor* processor;
        LevelGetter inputPeakGetter, inputVuGetter, outputPeakGetter, outputVuGetter;

        float inputLevel = -100.0f;
        float outputLevel = -100.0f;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> inputHold { -60.0f }, outputHold { -60.0f };
        int nominalRate = 44100;
        bool inputHoldExpired = true, outputHoldExpired = true;
        float inputVu = -60.0f, outputVu = -60.0f;
        const float rangeLow = -60.0f;
        bool overloadLampOn = false;
        float overloadPeak = -100.0f;
        bool overloadArmed = false;
        juce::Rectangle<float> needleArea;
        int needleFrameCount = 140;
        // Made at the needle area's size on screen on the first paint, then only copied.
        SizedArt blackNeedle { K507_STRIP (K507_VU_needle_BLK_png, needleFrameCount) };
        SizedArt redNeedle { K507_STRIP (K507_VU_needle_RED_png, needleFrameCount) };
        EnvelopeFollower inputFollower, outputFollower;
        std::array<juce::Image, 4> glowImages;
        juce::Image ledOffImage, ledOnImage;
        int channel;
        const float baseAttack = 0.5f;
        const float baseRelease = 0.7f;
        LAFs::ButtonLAF optionLook { 48 };
        MToggleButton optionButton;

        std::array<int, 2> lastFrames { -1, -1 };
        float lastGlow = 0.0f;
        std::atomic<float>* tapeModeValue = nullptr;
        // The level tick rests while the meter cannot be seen.
        ShowingWatcher showingWatcher { *this, [this] (bool showing) { showingChanged (showing); } };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOMeter)
    };
} // namespace meters
