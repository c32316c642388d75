#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/**
    The items of the editor's options menu (PluginEditorMenu.cpp) by id, and the user guides they
    open. The ids are what the menu returns to PluginEditor::handleMenuResult.
*/
namespace optionsmenu
{
    enum ItemId {
        dismissed = 0,
        about = 1,
        printEnglish = 4,
        printGerman = 6,
        printJapanese = 8,
        darkEnglish = 11,
        darkGerman = 13,
        darkJapanese = 15,
        setDefaultSize = 17,
        audioDimmingTransition = 18,
        hissDim = 19,
        colourBlindMode = 20,
        modernTheme = 21,
        classicTheme = 22
    };

    struct Guide
    {
        int itemId;
        const char* language;
        const char* suffix; ///< the end of the guide's file name
    };

    /** In the order of PluginEditor::userGuidePaths: print mode first, then dark mode. */
    inline constexpr std::array<Guide, 6> guides { {
        { printEnglish, "English", "EN.pdf" },
        { printGerman, "German", "DE.pdf" },
        { printJapanese, "Japanese", "JA.pdf" },
        { darkEnglish, "English", "EN_D.pdf" },
        { darkGerman, "German", "DE_D.pdf" },
        { darkJapanese, "Japanese", "JA_D.pdf" },
    } };

    /** Position of a guide's item id in guides; -1 for any other id. */
    inline int guideIndexOf (int itemId) noexcept
    {
        for (size_t i = 0; i < guides.size(); ++i)
            if (guides[i].itemId == itemId)
                return (int) i;
        return -1;
    }

    /** Switches an on/off flag (0 off, anything else on) with one compare-exchange, so two flips
        from anywhere never merge into one; returns the value it stored (1 or 0). */
    inline float flipFlag (std::atomic<float>& flag) noexcept
    {
        float current = flag.load();
        float next = 0.0f;
        do
            next = current == 0.0f ? 1.0f : 0.0f;
        while (! flag.compare_exchange_weak (current, next));
        return next;
    }
}
