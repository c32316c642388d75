#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PluginProcessor;

/**
    Links two sliders (the main panel's Input and Output): while the link is on, or while Shift
    is held, moving one moves the other the opposite way, keeping their sum; with Shift and Alt
    held they move the same way, keeping their difference. Ctrl held with either turns Shift off.

    Every step is measured from start values recorded when a movement begins (a new gesture, the
    link switched, the modifiers changed), so no error accumulates; a partner stopped by the end of
    its range pushes the moved slider back until the sum (or difference) holds again.

    Only user gestures link: a value set by the host (automation, a state restore, a preset load)
    moves its own slider alone. The linker does nothing until the panel that owns it has finished
    building (setActive), and nothing while the processor loads a preset.

    Never shown: it is a component only so that it can listen to the sliders' mouse events.
    Message thread only.
*/
class SliderLinker : public juce::Component,
                     public juce::Slider::Listener
{
public:
    SliderLinker (PluginProcessor& processor, juce::Slider& a, juce::Slider& b);
    ~SliderLinker() override;

    /** Switches the link and re-bases the movement on the sliders' current values. */
    void setLinked (bool shouldLink);
    bool isLinked() const noexcept { return linked; }

    /** The linker acts only while active (the panel turns it on once it is built). */
    void setActive (bool shouldBeActive) noexcept { active = shouldBeActive; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** Where the modifier keys come from; realtime selects the live query over the keys of the
        last input event. Tests replace it; empty means the framework's. Shared by every linker. */
    static std::function<juce::ModifierKeys (bool realtime)> modifierSource;

private:
    static juce::ModifierKeys readModifiers (bool realtime);
    static bool isShift (juce::ModifierKeys) noexcept;
    static bool isShiftAlt (juce::ModifierKeys) noexcept;
    void recordStarts() noexcept;

    PluginProcessor* processor;
    juce::Slider* sliderA;
    juce::Slider* sliderB;
    bool linked = false;
    float startA = 0.0f, startB = 0.0f;
    bool lastShift = false, lastShiftAlt = false;
    bool active = false;
    int gesturesInProgress = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLinker)
};
