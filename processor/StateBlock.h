#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The binary form of a state tree: what the host stores in its project, what the A/B comparison
    keeps and what every preset file holds.

    Layout (the framework's binary XML block):
    - 4 bytes: magic "VC2!" (0x21324356 little-endian)
    - 4 bytes: n, unsigned little-endian, the length of the XML text
    - n bytes: the XML text in UTF-8 on one line: the default declaration, one space, the root
    - 1 byte: zero
    so a block is n + 9 bytes long.

    Blocks come from outside (host projects, files anyone can edit), so reading is guarded. Refused
    before the XML parser sees them: blocks larger than maxBytes, text that is not well-formed
    UTF-8, a document type declaration, a processing instruction inside the root (the framework's
    parser loops forever on one followed by text), elements nested deeper than maxNestingDepth
    (the parser recurses once per level and would run out of stack), and whatever our state never
    holds: text and CDATA nodes, a name whose raw bytes are not a plain ASCII XML name, a binary
    ("base64:") attribute, one attribute name twice in an element, a reference in a value other
    than a predefined entity or a character number of a character, more than maxElements elements
    or maxAttributes attributes. Refused after parsing: a block
    whose next write would pass maxBytes (values that were written raw come back escaped).

    Stateless; any thread except the audio thread (it allocates).
*/
class StateBlock
{
public:
    /** Largest block or preset file that is read at all: far above any real state (a few kB). */
    static constexpr size_t maxBytes = 1024 * 1024;

    /** Deepest element nesting accepted; a state tree is two levels deep. */
    static constexpr int maxNestingDepth = 32;

    /** Most elements and most attributes a block may hold; a state has about 50 and 100. Each
        costs a few hundred bytes once read (twice that as a tree), and the framework sets tree
        properties one by one with a search through those already set, so without a bound a
        block of tiny elements would take many times its size in memory, and one of many
        attributes minutes to read. */
    static constexpr int maxElements = 4096;
    static constexpr int maxAttributes = 8192;

    /** The block of an XML element (root and children). */
    static juce::MemoryBlock fromXml (const juce::XmlElement& root);

    /** The size in bytes of fromXml (root), counted without writing it. */
    static size_t sizeOf (const juce::XmlElement& root);

    /** Parses a block. Null for anything refused (see above), and for null data, under 9 bytes,
        another magic, a length of 0 or text that is no XML. A length field larger than the data
        reads the bytes that are there; the text ends at a zero byte. */
    static std::unique_ptr<juce::XmlElement> toXml (const void* data, size_t sizeInBytes);
    static std::unique_ptr<juce::XmlElement> toXml (const juce::MemoryBlock& block);

    /** True when the text's elements nest no deeper than maxDepth, it holds no "<!" declaration
        other than comments, no processing instruction after the root begins, and none of what our
        state never holds (see above: text, names, binary and repeated attributes, references).
        Counts conservatively: it never reports less depth than the parser would build. */
    static bool isSafeToParse (const char* text, size_t length, int maxDepth);
};
