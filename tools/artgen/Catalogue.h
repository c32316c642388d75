#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

/** One image of the editor: its file name in resources/, its exact size and its stacked pieces. */
struct ArtItem
{
    juce::String fileName; // e.g. "ICON_02_phase.png" (embedded as ICON_02_phase_png)
    int width = 0;
    int height = 0; // the whole stack
    int pieces = 1; // states or frames stacked vertically
    std::function<juce::Image()> make;
};

/** Every image the editor draws, in the order they are written. */
std::vector<ArtItem> buildCatalogue();

/** The whole editor at 2x with both panels open, assembled from the images as the panels
    place them, so the art can be judged as one machine. Variant 0 shows the default settings,
    1 the classic meters with the tape switched to THRU, 2 the plug-in bypassed. */
juce::Image machinePreview (const std::function<juce::Image (const juce::String&)>& imageNamed, int variant);
