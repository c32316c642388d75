#include "StateBlock.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{
    constexpr juce::uint32 blockMagic = 0x21324356; // "VC2!"
    constexpr size_t headerBytes = 8;

    // The framework reads an attribute whose name begins with this as binary data of whatever
    // size its value declares (ValueTree::fromXml): a few bytes could ask for any amount of
    // memory. Our state holds no binary value.
    constexpr std::string_view binaryAttributePrefix { "base64:" };

    bool startsWith (const char* text, size_t length, size_t position, std::string_view prefix)
    {
        return position + prefix.size() <= length && std::memcmp (text + position, prefix.data(), prefix.size()) == 0;
    }

    bool startsWithIgnoreCase (const char* text, size_t length, size_t position, std::string_view prefix)
    {
        if (position + prefix.size() > length)
            return false;
        for (size_t k = 0; k < prefix.size(); ++k)
            if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) text[position + k])
                != (juce::juce_wchar) prefix[k])
                return false;
        return true;
    }

    bool isXmlSpace (unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    bool isAsciiLetter (unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool isAsciiDigit (unsigned char c) { return c >= '0' && c <= '9'; }

    /** The bytes the framework's parser takes into a name (below 128). */
    bool isNameByte (unsigned char c)
    {
        return isAsciiLetter (c) || isAsciiDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    /** A plain ASCII XML name, judged by its raw bytes. Our state uses no other, and a name with
        other bytes does not read back as it was written (the framework decodes a name to judge
        where it ends but copies and writes its raw bytes), so a block carrying one would change
        each time a host stores and restores it. */
    bool isAsciiXmlName (std::string_view name)
    {
        if (name.empty())
            return false;

        const auto first = (unsigned char) name.front();
        if (! (isAsciiLetter (first) || first == '_' || first == ':'))
            return false;

        return std::all_of (name.begin() + 1, name.end(), [] (char c) { return isNameByte ((unsigned char) c); });
    }

    /** Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. The
        framework's own check lets such forms through, and a text holding one does not write back
        as it was read. */
    bool isStrictUtf8 (const char* text, size_t length)
    {
        for (size_t i = 0; i < length;)
        {
            const auto lead = (unsigned char) text[i];
            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t extra = 0;
            juce::uint32 code = 0, lowest = 0;
            if ((lead & 0xe0) == 0xc0)
                extra = 1, code = lead & 0x1fu, lowest = 0x80;
            else if ((lead & 0xf0) == 0xe0)
                extra = 2, code = lead & 0x0fu, lowest = 0x800;
            else if ((lead & 0xf8) == 0xf0)
                extra = 3, code = lead & 0x07u, lowest = 0x10000;
            else
                return false;

            if (i + extra >= length)
                return false;

            for (size_t k = 1; k <= extra; ++k)
            {
                const auto next = (unsigned char) text[i + k];
                if ((next & 0xc0) != 0x80)
                    return false;
                code = (code << 6) | (next & 0x3fu);
            }

            if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;
            i += extra + 1;
        }
        return true;
    }

    /** The length of the reference that starts with the '&' at `position`, when it is one the
        parser reads as written and whose character the writer writes back the same way: a
        predefined entity or a character reference to a character other than 0. 0 for anything
        else: the parser reads other forms loosely (up to a ';' past the closing quote, or to a
        character number no character has). */
    size_t referenceLength (const char* text, size_t length, size_t position)
    {
        for (std::string_view entity : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (startsWithIgnoreCase (text, length, position + 1, entity))
                return entity.size() + 1;

        size_t i = position + 1;
        if (i >= length || text[i] != '#')
            return 0;

        const bool hex = ++i < length && (text[i] == 'x' || text[i] == 'X');
        if (hex)
            ++i;

        // The parser's own limits on the digits, which also keep the sum small.
        const size_t maxDigits = hex ? 8 : 12;
        juce::int64 code = 0;
        size_t digits = 0;
        for (; i < length && text[i] != ';'; ++i, ++digits)
        {
            const auto c = (unsigned char) text[i];
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c)
                                  : (isAsciiDigit (c) ? c - '0' : -1);
            if (digit < 0 || digits == maxDigits)
                return 0;
            code = code * (hex ? 16 : 10) + digit;
        }

        if (i >= length || digits == 0 || code < 1 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return 0;
        return i + 1 - position;
    }

    /** Elements and their tag names, once parsed (the attributes were checked in the text). A
        state tree holds no text: the framework cannot write a text node followed by an element
        on one line (it writes a null line break). */
    bool isPlainElementTree (const juce::XmlElement& e)
    {
        if (e.isTextElement())
            return false;

        const auto tag = e.getTagName().toRawUTF8();
        if (! isAsciiXmlName (tag))
            return false;

        for (auto* child : e.getChildIterator())
            if (! isPlainElementTree (*child))
                return false;

        return true;
    }

    // Position just past the first `terminator` at or after `from`, or `length` when there is none.
    size_t skipPast (const char* text, size_t length, size_t from, std::string_view terminator)
    {
        for (size_t i = from; i + terminator.size() <= length; ++i)
            if (std::memcmp (text + i, terminator.data(), terminator.size()) == 0)
                return i + terminator.size();
        return length;
    }

    /** Counts the bytes written to it and keeps none. */
    class ByteCounter : public juce::OutputStream
    {
    public:
        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return count; }
        bool write (const void*, size_t numBytes) override
        {
            count += (juce::int64) numBytes;
            return true;
        }

        juce::int64 count = 0;
    };
}

//==============================================================================
juce::MemoryBlock StateBlock::fromXml (const juce::XmlElement& root)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}

size_t StateBlock::sizeOf (const juce::XmlElement& root)
{
    // As copyXmlToBinary writes it: header, single-line text, zero byte.
    ByteCounter counter;
    root.writeTo (counter, juce::XmlElement::TextFormat().singleLine());
    return headerBytes + (size_t) counter.count + 1;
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
    const auto* text = static_cast<const char*> (data) + headerBytes;
    // The framework's reader stops at a zero byte, as a C string does.
    const auto textLength = strnlen (text, juce::jmin (declaredLength, sizeInBytes - headerBytes));
    if (textLength == 0)
        return {};

    if (! isStrictUtf8 (text, textLength) || ! isSafeToParse (text, textLength, maxNestingDepth))
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) textLength));
    if (xml == nullptr || ! isPlainElementTree (*xml))
        return {};

    // What is read must also be written: a file that the next write would make too large to
    // read would be lost with that write.
    if (sizeOf (*xml) > maxBytes)
        return {};
    return xml;
}

namespace
{
    constexpr size_t invalidTag = ~(size_t) 0;

    /** The position of the quote that closes the value opened at `open`, or invalidTag when the
        value holds a "<" or a loose reference, or runs on to the end of the text. */
    size_t quotedValueEnd (const char* text, size_t length, size_t open)
    {
        const char quote = text[open];
        for (size_t k = open + 1; k < length; ++k)
        {
            if (text[k] == quote)
                return k;
            if (text[k] == '<')
                return invalidTag;
            if (text[k] == '&')
            {
                const auto n = referenceLength (text, length, k);
                if (n == 0)
                    return invalidTag;
                k += n - 1;
            }
        }
        return invalidTag;
    }

    /** Reads the opening tag at `i` as the framework's parser reads one that it accepts: a name,
        then attributes as name="value" or name='value', then > or />. The bytes outside the
        values are ASCII; a quote opens a value only after "=", and a "<" never appears (values
        escape it), so this reading and the parser's agree on where every name and value is.
        Collects the attribute names (at most `attributeRoom`) and returns the position of the
        tag's ">" (the length when the text ends first), or invalidTag when the tag holds what no
        state writes. */
    size_t openingTagEnd (const char* text, size_t length, size_t i, size_t attributeRoom,
                          std::vector<std::string_view>& attributeNames)
    {
        attributeNames.clear();
        bool tagNamed = false, valueDue = false;
        size_t j = i + 1;
        for (; j < length; ++j)
        {
            const auto c = (unsigned char) text[j];
            if (c == '<' || c >= 0x80)
                return invalidTag;

            if (c == '"' || c == '\'')
            {
                if (! valueDue || (j = quotedValueEnd (text, length, j)) == invalidTag)
                    return invalidTag;
                valueDue = false;
            }
            else if (valueDue)
            {
                if (! isXmlSpace (c))
                    return invalidTag;
            }
            else if (c == '=')
            {
                valueDue = true;
            }
            else if (c == '>')
            {
                break;
            }
            else if (isNameByte (c))
            {
                size_t end = j;
                while (end < length && isNameByte ((unsigned char) text[end]))
                    ++end;

                const std::string_view name (text + j, end - j);
                if (! isAsciiXmlName (name))
                    return invalidTag;

                if (tagNamed)
                {
                    if (name.substr (0, binaryAttributePrefix.size()) == binaryAttributePrefix
                        || attributeNames.size() >= attributeRoom)
                        return invalidTag;
                    attributeNames.push_back (name);
                }
                tagNamed = true;
                j = end - 1;
            }
        }

        return j;
    }

    // Each attribute name once per element, as XML demands: the framework would keep a repeated
    // name twice, and its tree and its text would then disagree about which one counts.
    bool holdsARepeatedName (std::vector<std::string_view>& names)
    {
        std::sort (names.begin(), names.end());
        return std::adjacent_find (names.begin(), names.end()) != names.end();
    }
}

bool StateBlock::isSafeToParse (const char* text, size_t length, int maxDepth)
{
    int depth = 0, elements = 0;
    size_t attributes = 0, i = 0;
    bool rootStarted = false;
    std::vector<std::string_view> attributeNames;
    while (i < length)
    {
        // Text: a state holds none; the whitespace of a hand-indented file is no text node.
        if (text[i] != '<')
        {
            if (! isXmlSpace ((unsigned char) text[i++]))
                return false;
            continue;
        }

        // Comments are stepped over. Document type and entity declarations: never written by us,
        // and a way to make a small file expand into a huge one. CDATA: a text node.
        if (startsWith (text, length, i, "<!"))
        {
            if (! startsWith (text, length, i, "<!--"))
                return false;
            i = skipPast (text, length, i + 4, "-->");
            continue;
        }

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

        const size_t j = openingTagEnd (text, length, i, (size_t) maxAttributes - attributes, attributeNames);
        if (j == invalidTag || holdsARepeatedName (attributeNames) || ++elements > maxElements)
            return false;
        attributes += attributeNames.size();
        rootStarted = true;
        const bool selfClosing = j < length && j > i + 1 && text[j - 1] == '/';
        if (! selfClosing && ++depth > maxDepth)
            return false;

        i = j + 1;
    }

    return true;
}
