#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    Rules of the plug-in's state tree: a root of the state type with one "PARAM" child per host
    parameter (attributes "id", "value") and "EXTRA" children (attributes "id", "value") for the
    values that are no host parameters.

    Functions only; the caller holds the processor's state lock around every call that touches
    the live tree. Not for the audio thread (they allocate).
*/
class StateTree
{
public:
    /** The text that getValue returns for a missing entry; it reads as 0 as a number. */
    static const juce::String missingValueText;

    /** Sets "value" on every child whose type equals section and whose "id" equals id, both
        ignoring case; when none matches, appends a child of type section with "id" then "value". */
    static void setValue (juce::ValueTree& state, const juce::var& value, const juce::String& id,
                          const juce::String& section);

    /** The "value" of the first child whose type equals section and whose "id" equals id (both
        ignoring case); a void var when that child has no value. missingValueText when the tree
        has no child of type section (exact case) or no child matches. */
    static juce::var getValue (const juce::ValueTree& state, const juce::String& id, const juce::String& section);

    /**
        Builds the tree to install from a parsed state block, or an invalid tree when the root is
        not the state type (compared ignoring case) or when the block that the next store writes
        from it could pass StateBlock::maxBytes (so whatever is accepted is accepted again, and
        reads back as the same tree).

        What comes from outside is made safe for the parameter tree, whose parameters are named
        in parameterDefaults (id -> default value, in the parameter's own range):
        - the root takes the state type's exact spelling;
        - a "PARAM" value that is missing or not a finite decimal number is replaced by the
          parameter's default (out-of-range values stay; the parameter clamps them);
        - a parameter without a "PARAM" child gets one holding its default, appended at the end,
          so it never keeps a value the block does not hold;
        - only the first "PARAM" child of a parameter id is kept, and a child of any other type
          whose "id" is exactly a parameter id is left out, because the parameter tree binds a
          parameter to whichever child carries its id;
        - everything else ("EXTRA" entries, unknown children) is kept in order.
    */
    static juce::ValueTree fromBlockXml (const juce::XmlElement& root, const juce::Identifier& stateType,
                                         const juce::NamedValueSet& parameterDefaults);

    /** A stored number, limited to lowest .. highest before anything converts it; fallback when
        it is no finite number. Reads every var a tree, a file or a writer leaves: a text (the
        number at its start, 0 when there is none, as the framework reads one), an int, a double,
        a bool. Every reader of a stored number goes through this or readInt: stored values come
        from files and may be anything, and a huge or non-finite double converted to an int is
        undefined. */
    static double readNumber (const juce::var& value, double lowest, double highest, double fallback);

    /** readNumber as an int, truncated towards zero (as the framework's own integer reading). */
    static int readInt (const juce::var& value, int lowest, int highest, int fallback);

    /** An on/off value stored as its state + 1 (1 off, 2 on; -1 is a missing global option, and
        a missing state entry reads 0): readInt limited to -1 .. 2. */
    static int readSwitch (const juce::var& value) { return readInt (value, -1, 2, 0); }

    /** The range of the VU screw's knob, and the stored screw limited to it (0 for no number). */
    static constexpr double vuScrewLowest = -5.0, vuScrewHighest = 5.0;
    static double readScrew (const juce::var& value) { return readNumber (value, vuScrewLowest, vuScrewHighest, 0.0); }

    /** True when text (leading and trailing spaces aside) is a whole decimal number with an
        optional sign, fraction and exponent, and its value is finite. */
    static bool isFiniteNumberText (const juce::String& text);
};
