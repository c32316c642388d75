/*
 * Turns parameter values into the texts a host shows and typed texts back into values. Each
 * reading function tries the shown texts before the plain number, because the number alone can
 * mean something else. Nothing here limits a result to its parameter's range.
 */
#include "ParameterText.h"

#include <cmath>

namespace ParameterText
{
    namespace
    {
        bool sameText (const juce::String& text, const juce::String& shown)
        {
            return text.trim().equalsIgnoreCase (shown);
        }
    }

    juce::String twoTexts (float value, const juce::String& onText, const juce::String& offText)
    {
        return value > 0.5f ? onText : offText;
    }

    juce::String places (float value, int decimals)
    {
        // With 0 places a fraction still shows: 12.5 gives "12.5", not "13".
        return decimals > 0 ? juce::String (value, decimals) : juce::String (value);
    }

    juce::String truncatedTwoPlaces (float value)
    {
        // Only the digits after the third are cut; the next line still rounds, so 1.2369 becomes
        // 1.236 and then "1.24".
        const float cut = std::trunc (value * 1000.0f) / 1000.0f;
        return juce::String (cut, 2);
    }

    juce::String frequency (float value)
    {
        if (value < 1000.0f)
            return juce::String (value, 1) + " Hz";
        return juce::String (value / 1000.0f, 1) + " kHz";
    }

    juce::String hiss (float value)
    {
        if (value < 1.0f)
            return "OFF";
        return places (value, 0) + "%";
    }

    juce::String echoSpeed (float value)
    {
        if (value == 0.0f)
            return "7.5 Ips";
        if (value == 1.0f)
            return "15 Ips";
        return "30 Ips";
    }

    float number (const juce::String& text)
    {
        return text.getFloatValue();
    }

    float kilo (const juce::String& text)
    {
        const auto trimmed = text.trim();
        // Tested before "hz", which "2.5 kHz" also ends with; the other order would read 2.5
        // instead of 2500.
        if (trimmed.endsWithIgnoreCase ("khz"))
            return trimmed.dropLastCharacters (3).getFloatValue() * 1000.0f;
        if (trimmed.endsWithIgnoreCase ("hz"))
            return trimmed.dropLastCharacters (2).getFloatValue();

        if (text.endsWithIgnoreCase ("k"))
            return text.dropLastCharacters (1).getFloatValue() * 1000.0f;
        return text.getFloatValue();
    }

    float switchValue (const juce::String& text, const juce::String& onText, const juce::String& offText)
    {
        // An empty label is skipped, or a blank text would match it. Labels come before numbers
        // because an off label such as "15" would otherwise read as on.
        if (onText.isNotEmpty() && sameText (text, onText))
            return 1.0f;
        if (offText.isNotEmpty() && sameText (text, offText))
            return 0.0f;
        return text.getFloatValue() != 0.0f ? 1.0f : 0.0f;
    }

    float hissValue (const juce::String& text)
    {
        if (sameText (text, "OFF"))
            return 0.0f;
        return text.getFloatValue();
    }

    float echoSpeedValue (const juce::String& text)
    {
        // Compares with echoSpeed()'s own texts, so "15 Ips" gives 1, while a bare "15" falls
        // through and gives 15.
        for (int i = 0; i < 3; ++i)
            if (sameText (text, echoSpeed ((float) i)))
                return (float) i;
        return text.getFloatValue();
    }
} // namespace ParameterText
