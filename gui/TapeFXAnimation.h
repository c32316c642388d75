#pragma once

#include <juce_gui_basics/juce_gui_basics.h>


#include "PanelSupport.h"
#include "SizedArt.h"

class PluginProcessor;

/**
    The moving part of the tape deck: the two reels and the spinning head turn while the host plays
    and the plug-in is not bypassed, ramp their speed up and down, cross-fade between the pictures of
    the two tape formulas, and fade to the empty deck while Tape SW is on.

    Timers (message thread, only while the deck is on screen): 2 reads the transport and ramps the
    speed (10 ms), 3 runs the fades (40 ms), and while the reels turn 0 and 1 advance the right and
    the left reel (25 and 17 ms). The motion timers repaint only the reel and head areas.
*/
class TapeFXAnimation : public juce::Component,
                        public juce::Button::Listener,
                        public juce::Slider::Listener,
                        public juce::MultiTimer
{
public:
    explicit TapeFXAnimation (PluginProcessor&);
    ~TapeFXAnimation() override;

    void paint (juce::Graphics&) override;
    void timerCallback (int timerID) override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button*) override {}
    void sliderValueChanged (juce::Slider*) override {}

    enum TimerIds {
        rightReelTimer = 0, ///< advances the right reel (25 ms, while turning)
        leftReelTimer = 1,  ///< advances the left reel and the head (17 ms, while turning)
        transportTimer = 2, ///< transport and speed ramp (10 ms)
        fadeTimer = 3       ///< THRU and formula fades (40 ms)
    };

    /** A rectangle of the 1568 x 660 deck artwork at a component's current size (float, not rounded). */
    static juce::Rectangle<float> artArea (const juce::Component& c, float x, float y, float w, float h);

    /** True while the reels turn (the motion timers run whenever the deck is also on screen). */
    bool isTurning() const noexcept { return turning; }
    float getSpeed() const noexcept { return speed; }
    float getTargetSpeed() const noexcept { return targetSpeed; }
    bool isAccelerating() const noexcept { return accelerating; }
    bool isDecaying() const noexcept { return decaying; }
    float getReelRPosition() const noexcept { return reelRPosition; }
    float getReelLPosition() const noexcept { return reelLPosition; }
    float getThruLevel() const noexcept { return thruLevel; }
    float getLevel900() const noexcept { return level900; }
    float getLevel456() const noexcept { return level456; }
    juce::Rectangle<float> getReelRArea() const noexcept { return reelRArea; }
    juce::Rectangle<float> getReelLArea() const noexcept { return reelLArea; }
    juce::Rectangle<float> getHeadSpinArea() const noexcept { return headSpinArea; }

    /** The deck's art, for what the editor holds (tests and benches). */
    const SizedArt& getReelArt (bool right, bool formula456) const noexcept
    {
        return right ? (formula456 ? reelR456 : reelR900) : (formula456 ? reelL456 : reelL900);
    }

private:
    void releaseHiddenFormula();
    void stepTransport();
    void stepFades();
    void advanceReel (float& position, int frameCount);
    bool reelsHidden() const noexcept;
    void setTurning (bool shouldTurn);
    void showingChanged (bool showing);
    void settleFades();
    void drawReelPair (juce::Graphics&, juce::Rectangle<float> area, SizedArt& strip900, SizedArt& strip456, int frame);

    PluginProcessor& processor;
    // Drawn at the deck's size on screen; nothing is decoded before the deck first paints, the
    // reels of a formula no longer shown and everything while the deck is hidden are let go.
    SizedArt reelR900 { K507_STRIP (K507_TAPE_reel_R_900_30_png, 90) };
    SizedArt reelR456 { K507_STRIP (K507_TAPE_reel_R_456_30_png, 90) };
    SizedArt reelL900 { K507_STRIP (K507_TAPE_reel_L_900_30_png, 60) };
    SizedArt reelL456 { K507_STRIP (K507_TAPE_reel_L_456_30_png, 60) };
    SizedArt headSpin { K507_STRIP (K507_TAPE_head_spin_30_png, 90) };
    SizedArt headModule { K507_STRIP (K507_TAPE_head_module_png, 1) };
    SizedArt thruOverlay { K507_STRIP (K507_TAPE_THRU_overlay_png, 1) };
    juce::Rectangle<float> reelRArea, reelLArea, headSpinArea, headModuleArea;
    int reelRFrameCount = 90;
    int reelLFrameCount = 60;
    float reelRPosition = 0.0f, reelLPosition = 0.0f;
    bool lastPlaying = false, lastBypassed = false;
    bool accelerating = false;
    float speed = 0.6f;
    bool decaying = false;
    float targetSpeed = 2.0f;
    int lastIps = -1;
    bool slowing = false;
    int lowSpeed = 1, highSpeed = 2;
    float thruLevel = 0.0f;
    float level900 = 0.0f, level456 = 0.0f;
    float maxLevel = 1.0f;

    // Whether the reels turn; their timers run only while this holds and the deck is on screen.
    bool turning = false;

    const std::atomic<float>* bypassValue = nullptr;
    const std::atomic<float>* ipsValue = nullptr;
    const std::atomic<float>* formulaValue = nullptr;
    const std::atomic<float>* tapeModeValue = nullptr;

    ShowingWatcher visibility { *this, [this] (bool showing) { showingChanged (showing); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeFXAnimation)
};
