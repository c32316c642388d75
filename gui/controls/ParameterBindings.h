#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/**
    The bindings of a panel's controls to the processor's parameters. Each one sets its control
    from the parameter when it is made and follows both ways from then on. They are released in
    reverse order of creation, and a panel releases them before any of its controls goes.

    A missing parameter leaves its control working, unbound. No undo manager: nothing in the
    program undoes, and the parameter state has none either.
*/
class ParameterBindings
{
public:
    ParameterBindings() = default;
    ParameterBindings (ParameterBindings&&) = default;
    ~ParameterBindings() { clear(); }

    void bind (juce::AudioProcessorValueTreeState& state, const juce::String& id, juce::Button& button)
    {
        add<juce::ButtonParameterAttachment> (state, id, button);
    }

    void bind (juce::AudioProcessorValueTreeState& state, const juce::String& id, juce::Slider& slider)
    {
        add<juce::SliderParameterAttachment> (state, id, slider);
    }

    void clear()
    {
        while (! bindings.empty())
            bindings.pop_back();
    }

    size_t size() const noexcept { return bindings.size(); }

private:
    struct Binding
    {
        virtual ~Binding() = default;
    };

    template <typename Attachment>
    struct BindingOf final : Binding
    {
        template <typename Control>
        BindingOf (juce::RangedAudioParameter& parameter, Control& control)
            : attachment (parameter, control, nullptr)
        {
        }

        Attachment attachment;
    };

    template <typename Attachment, typename Control>
    void add (juce::AudioProcessorValueTreeState& state, const juce::String& id, Control& control)
    {
        if (auto* parameter = state.getParameter (id))
            bindings.push_back (std::make_unique<BindingOf<Attachment>> (*parameter, control));
    }

    std::vector<std::unique_ptr<Binding>> bindings;
};
