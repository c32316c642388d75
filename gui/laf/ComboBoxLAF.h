#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
    /**
        The look of the preset bar's list: a grey rounded box with black text and arrow, and a grey
        popup of black items, several columns when there are many presets.

        It also tells the bar whether the user has reached the list yet: loadArmed becomes 1 the first
        time a popup item is drawn (the arrows set it too) and stays 1. Until then the bar's change
        notifications only record the selection and load no preset.

        Message thread only.
    */
    class ComboBoxLAF : public juce::LookAndFeel_V4
    {
    public:
        ComboBoxLAF() = default;

        /** 0 until the popup has drawn an item or an arrow was used; then 1 for good. */
        int loadArmed = 0;

        /** Box face, popup background and item background. */
        const juce::Colour grey { 0xffc9c9c9 };
        /** Text of the highlighted item. */
        const juce::Colour white { 0xffffffff };

        /** The popup holds 15 items per column; more columns as the list grows, nine at most. */
        static constexpr int itemsPerColumn = 15;
        static constexpr int maximumColumns = 9;

        //==============================================================================
        void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

        void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                const juce::Drawable* icon, const juce::Colour* textColour) override;

        void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                           int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

        /** The shown name in the default (embedded) font at a fixed share of the box's height, so it
            keeps its place in the box at every size of the bar. */
        juce::Font getComboBoxFont (juce::ComboBox& box) override;

        juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    private:
        JUCE_DECLARE_NON_COPYABLE (ComboBoxLAF)
    };
}
