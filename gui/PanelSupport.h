#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ShowingWatcher.h"

#include <atomic>

// What the editor's panels share: adding their art controls, reading the processor's parameter values.

/** A parameter's current value from the processor's storage (0 when the parameter is missing). */
inline float loadParameterValue (const std::atomic<float>* value) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

/** Adds a film-strip control to panel as every panel has it: rotary drag (the look draws it
    through drawRotarySlider), its look, listener told of its changes, shown. */
inline void addArtControl (juce::Component& panel, juce::Slider& slider, juce::LookAndFeel& look,
                           juce::Slider::Listener& listener)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setLookAndFeel (&look);
    slider.addListener (&listener);
    panel.addAndMakeVisible (slider);
}

/** Adds an image button to panel as every panel has it: a click toggles it, its look, listener
    told of its clicks, shown. */
inline void addArtControl (juce::Component& panel, juce::Button& button, juce::LookAndFeel& look,
                           juce::Button::Listener& listener)
{
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&look);
    button.addListener (&listener);
    panel.addAndMakeVisible (button);
}
