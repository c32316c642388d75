#pragma once

/**
    The editor's logical sizes. The window is 784 units wide at every layout; from the top: the top
    bar (25), the tape deck (330), the main panel (255) and the lower bar (177). A closed deck takes
    its height away; a closed lower bar leaves a 20-unit strip for its tab. The base heights are
    787 with both panels open, 630 with the lower bar closed, 457 with the deck closed and 300 with
    both closed. Every panel's art is drawn at twice these sizes (ArtBounds.h).
*/
namespace layout
{
    inline constexpr int logicalWidth = 784;
    inline constexpr float topBarHeight = 25.0f;
    inline constexpr float deckHeight = 330.0f;
    inline constexpr float mainPanelHeight = 255.0f;
    inline constexpr float lowerBarHeight = 177.0f;
    inline constexpr float closedLowerBarStrip = 20.0f;
    inline constexpr float fullHeight = topBarHeight + deckHeight + mainPanelHeight + lowerBarHeight;
    static_assert (fullHeight == 787.0f);

    /** The base height of a layout (whole units, exact in float). */
    constexpr float baseHeight (bool deckOpen, bool lowerBarOpen) noexcept
    {
        return fullHeight - (deckOpen ? 0.0f : deckHeight) - (lowerBarOpen ? 0.0f : lowerBarHeight - closedLowerBarStrip);
    }
    static_assert (baseHeight (true, false) == 630.0f && baseHeight (false, true) == 457.0f && baseHeight (false, false) == 300.0f);
}
