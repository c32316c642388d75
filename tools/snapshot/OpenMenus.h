#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "PluginEditor.h"

/**
    Pictures of the editor with its pop-up menus open. A menu is a window of its own on the
    desktop, so a snapshot of the editor alone never shows it: the picture is the union of the
    editor and every other window showing, each drawn at its place on the screen.
*/
namespace snapshot
{
    /** The editor and the windows over or beside it, drawn at scale (and each under its own
        transform, such as the host's scale factor of the editor). */
    juce::Image pictureWithOpenWindows (juce::Component& editor, float scale);

    /** Writes copies of the Default preset under a set of names, so the preset list is long
        enough for two columns. */
    void writeExamplePresets (PluginProcessor& p);

    /** Opens the preset list's pop-up. */
    void openPresetMenu (PluginEditor& editor);

    /** Opens the options menu where a click on the options button would. */
    void openOptionsMenu (PluginEditor& editor);

    /** Closes every pop-up menu (before the next picture). */
    void closeMenus();
}
