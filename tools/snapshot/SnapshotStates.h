#pragma once

#include <functional>
#include <vector>

#include "PluginEditor.h"
#include "PluginProcessor.h"

/**
    The named states the snapshot tool pictures. Each is one row: a name (the PNG's file name),
    the scale of the picture, what is done to the processor before the editor opens, and what is
    done to the open editor before the picture is taken. A new state is one more row.
*/
namespace snapshot
{
    struct State
    {
        const char* name;
        float scale;
        std::function<void (PluginProcessor&)> beforeOpen;
        std::function<void (PluginEditor&)> afterOpen;
    };

    const std::vector<State>& states();

    /** Sets a host parameter as the host would (normalised from a plain value). */
    void setParameter (PluginProcessor& p, const juce::String& id, float plainValue);

    /** Runs every editor timer once, then the message loop for a moment, so that what the
        editor shows has caught up with the state. */
    void settle (PluginEditor& editor);
}
