#pragma once

#include <juce_core/juce_core.h>

/**
    The value-to-text and text-to-value rules of the host parameters.

    To-text functions ignore the maximum length: no text is ever shortened. Every from-text
    function first accepts the texts its parameter shows ("ON", "30", "900", "Slow", "2.5 kHz",
    "7.5 Ips", ...), so whatever a host displays reads back as the same value; any other text
    falls back to the number rules.
*/
namespace ParameterText
{
    /** The first text when the value is above 0.5, else the second. */
    juce::String twoTexts (float value, const juce::String& onText, const juce::String& offText);
    /** The value with the given number of decimal places (0 places gives the plain number form). */
    juce::String places (float value, int decimals);
    /** The value cut toward zero to three decimals, then written with two. */
    juce::String truncatedTwoPlaces (float value);
    /** "999.9 Hz" below 1000, "1.0 kHz" from 1000 on. */
    juce::String frequency (float value);
    /** "OFF" below 1, else "N%". */
    juce::String hiss (float value);
    /** "7.5 Ips" for 0, "15 Ips" for 1, "30 Ips" otherwise. */
    juce::String echoSpeed (float value);

    /** The number at the start of the text. */
    float number (const juce::String& text);
    /** A trailing k or K multiplies the leading number by 1000; the shown "Hz"/"kHz" texts read back. */
    float kilo (const juce::String& text);
    /** A switch: the shown on or off text, else on when the leading number is not 0. */
    float switchValue (const juce::String& text, const juce::String& onText, const juce::String& offText);
    /** The hiss texts: "OFF" reads 0, "N%" reads N. */
    float hissValue (const juce::String& text);
    /** The echo speed texts read back as 0, 1 or 2; other texts by the number rule. */
    float echoSpeedValue (const juce::String& text);
}
