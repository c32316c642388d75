/*
 * Builds the card's text and draws it beside the logo, with the link as the one child component.
 * Positions and font sizes follow the current width and height, so the card scales as a whole.
 * paint() asks aboutText() afresh, so a changed text field shows at the next repaint.
 */
#include "VersionWindowGui.h"

#include "EmbeddedResources.h"
#include "JuceCompat.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"

// The maker's identity on the card comes from the plug-in's build settings (plugin/CMakeLists.txt).
#if ! defined(K507_ABOUT_LINK_URL) || ! defined(K507_ABOUT_LINK_TEXT) || ! defined(K507_ABOUT_MAKER)
#error "The About card needs K507_ABOUT_LINK_URL, K507_ABOUT_LINK_TEXT and K507_ABOUT_MAKER"
#endif

// The link is given its address at construction (which also makes the address its tooltip):
// JUCE 7.0.5's URL assignment copies an empty block through a null pointer.
VersionWindowGui::VersionWindowGui (PluginProcessor* p)
    : hyperlink (K507_ABOUT_LINK_TEXT, juce::URL (K507_ABOUT_LINK_URL)),
      processor (p)
{
    // Calls resized() at once, which already places the link.
    setSize (initialWidth, initialHeight);
    hyperlink.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xffe9b96e));

    logo = K507_IMAGE (logo_png);
    addAndMakeVisible (hyperlink);
}

// Runs during member initialisation: yearText is made from buildDateText, which must stay declared
// before it.
juce::String VersionWindowGui::yearOf (const juce::String& buildDate)
{
    return buildDate.length() < 5 ? buildDate : buildDate.getLastCharacters (4);
}

juce::String VersionWindowGui::aboutText() const
{
    juce::StringArray lines { ids::productName, "Version " + versionText, "Built " + buildDateText };
    if (processor != nullptr)
    {
        // The host format (none outside a plug-in host) and the system.
        juce::StringArray where;
        if (processor->wrapperTypeName.isNotEmpty() && processor->wrapperTypeName != "Undefined")
            where.add (processor->wrapperTypeName);
        where.add (processor->osName);
        where.removeEmptyStrings();
        // With nothing to name, the line is left out rather than shown blank.
        if (! where.isEmpty())
            lines.add (where.joinIntoString (" - "));
    }
    lines.add ({});
    lines.add (juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + yearText + " " + K507_ABOUT_MAKER);
    return lines.joinIntoString ("\n");
}

void VersionWindowGui::resized()
{
    const int W = getWidth(), H = getHeight();
    const int w = (int) (0.6 * W), h = (int) (0.07 * H);
    // At 500 x 250 the link is 300 x 17 at (100, 229).
    hyperlink.setBounds ((int) (0.5 * W) - w / 2, (int) (0.95 * H) - h / 2, w, h);
    hyperlink.setFont (K507_FONT (h * 0.8f, juce::Font::plain), false);
}

void VersionWindowGui::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();

    g.setColour (juce::Colour (0xff000000).withAlpha (0.8f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.03f * W);

    g.setOpacity (1.0f);
    g.setFont (K507_FONT (H * 15.0f / (float) initialHeight, juce::Font::plain));
    // The logo is drawn with this colour's alpha too, so it must stay opaque.
    g.setColour (juce::Colour (0xffffffff));

    const float side = 0.3f * W;
    g.drawImage (logo, juce::Rectangle<float> (side, side).withCentre ({ 0.2f * W, 0.5f * H }),
                 juce::RectanglePlacement::stretchToFit);

    // At 500 x 250, m is 200: the text takes x from 300, clear of the logo, which ends at 175.
    const int m = juce::jmin (getWidth(), (int) (0.8f * H));
    const juce::Rectangle<int> textArea (getWidth() - m, 0, m, getHeight());
    g.drawFittedText (aboutText(), textArea, juce::Justification::centred, 10, 1.0f);
}
