#include "StateBlock.h"

#include <cstring>

namespace
{
    constexpr juce::uint32 blockMagic = 0x21324356; // "VC2!"
    constexpr size_t headerBytes = 8;

    bool startsWith (const char* text, size_t length, size_t position, const char* prefix)
    {
        const auto n = std::strlen (prefix);
        return position + n <= length && std::memcmp (text + position, prefix, n) == 0;
    }

    /** A plain ASCII XML name. Our state uses no other; a name with other characters does not
        read back as it was written (the framework's reading and writing of it differ), so a
        block carrying one would change each time a host stores and restores it. */
    bool isAsciiXmlName (const juce::String& name)
    {
        for (auto c : name)
            if (c >= 128)
                return false;
        return juce::XmlElement::isValidXmlName (name);
    }

    /** Elements and attributes only, with ASCII names, each attribute name once per element (as
        XML demands). The framework would keep a repeated name twice, and its tree and its text
        would then disagree about which one counts; and it cannot write a text node followed by
        an element on one line (it writes a null line break). A state tree holds neither. */
    bool isPlainElementTree (const juce::XmlElement& e)
    {
        if (e.isTextElement() || ! isAsciiXmlName (e.getTagName()))
            return false;

        for (int i = 0; i < e.getNumAttributes(); ++i)
            if (! isAsciiXmlName (e.getAttributeName (i)))
                return false;

        for (int i = 1; i < e.getNumAttributes(); ++i)
            for (int j = 0; j < i; ++j)
                if (e.getAttributeName (i) == e.getAttributeName (j))
                    return false;

        for (auto* child : e.getChildIterator())
            if (! isPlainElementTree (*child))
                return false;

        return true;
    }

    // Position just past the first `terminator` at or after `from`, or `length` when there is none.
    size_t skipPast (const char* text, size_t length, size_t from, const char* terminator)
    {
        const auto n = std::strlen (terminator);
        for (size_t i = from; i + n <= length; ++i)
            if (std::memcmp (text + i, terminator, n) == 0)
                return i + n;
        return length;
    }
}

juce::MemoryBlock StateBlock::fromXml (const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}

std::unique_ptr<juce::XmlElement> StateBlock::toXml (const juce::MemoryBlock& block)
{
    return toXml (block.getData(), block.getSize());
}

std::unique_ptr<juce::XmlElement> StateBlock::toXml (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes || sizeInBytes > maxBytes)
        return {};

    if (juce::ByteOrder::littleEndianInt (data) != blockMagic)
        return {};

    const auto declaredLength = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto textLength = juce::jmin (declaredLength, sizeInBytes - headerBytes);
    if (textLength == 0)
        return {};

    const auto* text = static_cast<const char*> (data) + headerBytes;
    if (! juce::CharPointer_UTF8::isValidString (text, (int) textLength))
        return {};

    if (! isSafeToParse (text, textLength, maxNestingDepth))
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) textLength));
    if (xml == nullptr || ! isPlainElementTree (*xml))
        return {};
    return xml;
}

namespace
{
    constexpr size_t invalidTag = ~(size_t) 0;

    // The end of the opening tag at i (its ">", or the length when the text ends first), stepping
    // over quoted attribute values. A "<" before the end is never valid (values escape it), and
    // reading on would leave the depth count guessing where the parser thinks the tag ended:
    // invalidTag then.
    size_t openingTagEnd (const char* text, size_t length, size_t i) noexcept
    {
        size_t j = i + 1;
        char quote = 0;
        for (; j < length; ++j)
        {
            const char c = text[j];
            if (c == '<')
                return invalidTag;

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                break;
            }
        }
        return j;
    }
}

bool StateBlock::isSafeToParse (const char* text, size_t length, int maxDepth)
{
    int depth = 0;
    bool rootStarted = false;
    size_t i = 0;

    while (i < length)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        // Comments and character data are stepped over whole.
        const bool comment = startsWith (text, length, i, "<!--");
        if (comment || startsWith (text, length, i, "<![CDATA["))
        {
            i = comment ? skipPast (text, length, i + 4, "-->") : skipPast (text, length, i + 9, "]]>");
            continue;
        }

        // Document type and entity declarations: never written by us, and a way to make a small
        // file expand into a huge one.
        if (startsWith (text, length, i, "<!"))
            return false;

        if (startsWith (text, length, i, "<?"))
        {
            // Only the declaration before the root: inside an element, a processing instruction
            // followed by text sends the framework's parser into an endless loop.
            if (rootStarted)
                return false;
            i = skipPast (text, length, i + 2, "?>");
            continue;
        }

        if (startsWith (text, length, i, "</"))
        {
            // Never below 0: stray closing tags must not buy extra depth for what follows.
            depth = juce::jmax (0, depth - 1);
            i = skipPast (text, length, i + 2, ">");
            continue;
        }

        const size_t j = openingTagEnd (text, length, i);
        if (j == invalidTag)
            return false;

        rootStarted = true;
        const bool selfClosing = j < length && j > i + 1 && text[j - 1] == '/';
        if (! selfClosing && ++depth > maxDepth)
            return false;

        i = j + 1;
    }

    return true;
}
