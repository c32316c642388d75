/*
 * Paints the list's box and popup in flat grey and black and lays the popup out in columns. JUCE
 * calls these methods while it shows the box or its menu: the options fix the column limits and
 * the item height, and each item is then painted by itself. Painting an item also sets loadArmed,
 * the one piece of state that changes here, for the code that owns the box to read.
 */
#include "ComboBoxLAF.h"

#include "JuceCompat.h"

namespace LAFs
{
    namespace
    {
        const juce::Colour black { 0xff000000 };
    }

    // A box 24 high gets a 20.4 px font; the lower limit of 1 keeps the height positive while the
    // box has no size yet.
    juce::Font ComboBoxLAF::getComboBoxFont (juce::ComboBox& box)
    {
        // JUCE's share of the box, without its 16 px cap (which is where it stops at 1x).
        return K507_FONT (juce::jmax (1.0f, (float) box.getHeight() * 0.85f), juce::Font::plain);
    }

    void ComboBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
    {
        g.fillAll (grey);
    }

    void ComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                         bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                         bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                         const juce::Drawable* icon, const juce::Colour*)
    {
        // Every item is a grey cell with a thin black frame, so the columns read as a grid.
        g.setColour (grey);
        g.fillRect (area);
        g.setColour (black);
        // The frame starts at (0, 0) rather than at area's corner, which fits because JUCE gives
        // each menu item its own component and passes its local bounds.
        g.drawRect (0, 0, area.getWidth(), area.getHeight(), 1);

        if (isSeparator)
        {
            auto r = area.reduced (5, 0);
            // Leaves the rule on the middle row: an item 21 high skips 10.5 - 0.5 = 10 rows, so
            // row 10 is painted.
            r.removeFromTop (juce::roundToInt (((float) r.getHeight() * 0.5f) - 0.5f));
            g.setColour (black.withAlpha (0.3f));
            g.fillRect (r.removeFromTop (1));
        }
        else
        {
            auto r = area.reduced (1);

            // A disabled item gets no highlight under the mouse, and its text is drawn at half
            // opacity.
            if (isHighlighted && isActive)
            {
                g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
                g.fillRect (r);
                g.setColour (white);
            }
            else
            {
                g.setColour (black.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
            }

            // The side margin shrinks on narrow items: 60 px wide gives 3, 100 or more gives 5.
            r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

            // The text may fill the item's height: the items are as high as the box's own text.
            const auto maxFontHeight = (float) area.reduced (1).getHeight();
            auto font = getPopupMenuFont();
            if (font.getHeight() > maxFontHeight)
                font.setHeight (maxFontHeight);
            g.setFont (font);

            // The icon column is taken off even when there is neither icon nor tick, so the names
            // line up. An item 22 high has a maximum font height of 20 and so a column of 15; the
            // limit keeps a very low item from going below 0.
            const int iconWidth = juce::jlimit (0, r.getWidth(), juce::roundToInt (maxFontHeight) - 5);
            const auto iconArea = r.removeFromLeft (iconWidth).toFloat();

            if (icon != nullptr)
            {
                icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
                r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
            }
            else if (isTicked && iconArea.getWidth() > 0.0f)
            {
                const auto tick = getTickShape (1.0f);
                g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
            }

            if (hasSubMenu)
            {
                const auto arrowH = 0.6f * font.getAscent();
                // Taken from the right before the text is laid out, so the name cannot run under
                // the arrow.
                const auto x = (float) r.removeFromRight ((int) arrowH).getX();
                const auto halfH = (float) r.getCentreY();

                juce::Path path;
                path.startNewSubPath (x, halfH - arrowH * 0.5f);
                path.lineTo (x + arrowH * 0.6f, halfH);
                path.lineTo (x, halfH + arrowH * 0.5f);
                g.strokePath (path, juce::PathStrokeType (2.0f));
            }

            r.removeFromRight (3);
            g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

            if (shortcutKeyText.isNotEmpty())
            {
                auto small = font;
                small.setHeight (small.getHeight() * 0.75f);
                small.setHorizontalScale (0.95f);
                g.setFont (small);
                g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
            }
        }

        // The user has opened the list: from now on a change of selection loads the preset.
        loadArmed = 1;
    }

    void ComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                    int, int, int, int, juce::ComboBox& box)
    {
        const float corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;

        g.setColour (grey);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, corner);

        // Component::setColour reports a change only when the colour differs, so setting it on
        // each paint does not set off another.
        box.setColour (juce::ComboBox::textColourId, black);

        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1), corner, 1.0f);

        const int cy = height / 2;
        juce::Path arrow;
        // Placed from the right edge: a box 100 x 20 gets the points (78, 8), (85, 13) and (92,
        // 8).
        arrow.startNewSubPath ((float) (width - 22), (float) (cy - 2));
        arrow.lineTo ((float) (width - 15), (float) (cy + 3));
        arrow.lineTo ((float) (width - 8), (float) (cy - 2));

        g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    juce::PopupMenu::Options ComboBoxLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
    {
        // The column minimum is count / 15 + 1, capped at nine: 14 items give 1, 15 give 2, 200
        // give 14 and so 9. Items take the height of the box's label, so the list grows with the
        // box.
        return juce::PopupMenu::Options()
            .withTargetComponent (&box)
            .withItemThatMustBeVisible (box.getSelectedId())
            .withMinimumWidth (box.getWidth())
            .withMinimumNumColumns (juce::jmin (maximumColumns, box.getNumItems() / itemsPerColumn + 1))
            .withMaximumNumColumns (maximumColumns)
            .withStandardItemHeight (label.getHeight())
            .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
    }
}
