// The binary state block: its exact bytes, and what reading refuses before the XML parser runs.
#include <gtest/gtest.h>

#include "StateBlock.h"
#include "TestStateBlocks.h"

namespace
{
    // Writes the opening tags first and then as many closing ones: depth 2 gives "<a><a></a></a>",
    // so the innermost element lies exactly depth levels down, and depth 0 gives an empty string.
    // The two tags are independent, so an opening tag may carry attributes while the closing one
    // stays plain.
    juce::String nested (int depth, const std::string& openTag = "<a>", const std::string& closeTag = "</a>")
    {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += openTag;
        for (int i = 0; i < depth; ++i)
            s += closeTag;
        return juce::String (s);
    }
}

TEST (StateBlock, LayoutIsMagicLengthSingleLineXmlAndAZero)
{
    juce::XmlElement root ("K507");
    auto* param = root.createNewChildElement ("PARAM");
    param->setAttribute ("id", "kx_k507_input_sldr");
    param->setAttribute ("value", "1.5");
    auto* extra = root.createNewChildElement ("EXTRA");
    extra->setAttribute ("id", "kx_k507_presetname");
    extra->setAttribute ("value", "Bass & \"Drums\"");

    const auto block = StateBlock::fromXml (root);

    // One space, not a line break, parts the declaration from the root, and the writer escapes
    // both the ampersand and the quotes inside the value.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <K507><PARAM id=\"kx_k507_input_sldr\" "
                             "value=\"1.5\"/><EXTRA id=\"kx_k507_presetname\" value=\"Bass &amp; &quot;Drums&quot;\"/></K507>";
    std::string expected = "VC2!";
    // The length counts the text only and is stored low byte first. This text has 165 characters,
    // 0xA5, so the four bytes are A5 00 00 00.
    const auto n = (juce::uint32) text.size();
    for (int shift = 0; shift < 32; shift += 8)
        expected.push_back ((char) ((n >> shift) & 0xff));
    expected += text;
    expected.push_back ('\0');

    // Nine bytes of frame surround the text: four of magic, four of length and the closing zero,
    // here 165 + 9 = 174.
    ASSERT_EQ (block.getSize(), text.size() + 9);
    EXPECT_EQ (std::string (static_cast<const char*> (block.getData()), block.getSize()), expected);

    // And it reads back as it was written.
    const auto xml = StateBlock::toXml (block);
    ASSERT_NE (xml, nullptr);
    // With false the order of attributes counts as well, so id must still come before value.
    EXPECT_TRUE (xml->isEquivalentTo (&root, false));
}

TEST (StateBlock, RefusesWhatIsNoSafeStateBlock)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    // A complete frame around no text at all: magic, a length of 0 and the closing zero. Its first
    // eight bytes also serve as the case that is one byte too short for a frame.
    juce::MemoryBlock nineBytes;
    {
        // The stream has a scope of its own because the memory block is trimmed to the bytes
        // written only when the stream is flushed or destroyed.
        juce::MemoryOutputStream out (nineBytes, false);
        out.writeInt ((int) teststate::blockMagic);
        out.writeInt (0);
        out.writeByte (0);
    }

    // 0xC3 opens a two-byte character, but 0x28 is "(" and no continuation byte (those run from
    // 0x80 to 0xBF). The array has no terminating zero, so sizeof is exactly the text length.
    const char invalidUtf8[] = { '<', 'K', '5', '0', '7', ' ', 'a', '=', '"', (char) 0xC3, (char) 0x28, '"', '/', '>' };
    juce::MemoryBlock invalidUtf8Block;
    {
        juce::MemoryOutputStream out (invalidUtf8Block, false);
        out.writeInt ((int) teststate::blockMagic);
        out.writeInt ((int) sizeof (invalidUtf8));
        out.write (invalidUtf8, sizeof (invalidUtf8));
        out.writeByte (0);
    }
    // Flat, well-formed XML that grows until the text alone reaches maxBytes; the closing tag and
    // the frame then take the block past the limit.
    std::string big = "<K507>";
    while (big.size() < StateBlock::maxBytes)
        big += "<EXTRA id=\"pad\" value=\"0123456789012345678901234567890123456789\"/>";
    big += "</K507>";

    // Each of the 40 levels carries "/>" inside a quoted value. A scan that took it for the end of
    // a self-closing tag would see a flat document and miss that the depth is over 32.
    juce::String quotedSelfClose = nested (40, "<a x=\"/>\">");
    // Closers without an opener. A counter that simply went down for each would stand at 1 - 50 =
    // -49 after them, and the 40 levels that follow would bring it only to -9, far under the limit
    // of 32.
    juce::String strayClosers;
    for (int i = 0; i < 50; ++i)
        strayClosers << "</a>";

    // The magic 0x21324357 differs from the real one in a single bit: stored low byte first it
    // reads "WC2!" instead of "VC2!". The 33 levels are one more than the deepest nesting the
    // acceptance test below lets through.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (nineBytes.getData(), 8) },
        { "nine bytes, length 0", nineBytes },
        { "other magic", teststate::rawBlock ("<K507/>", 0x21324357) },
        { "no XML", teststate::rawBlock ("just some words") },
        { "unterminated", teststate::rawBlock ("<K507><PARAM id=\"x\"") },
        { "invalid UTF-8", invalidUtf8Block },
        { "document type", teststate::stateBlock ("<!DOCTYPE K507 [<!ENTITY a \"aaaa\">]><K507 x=\"&a;\"/>") },
        { "33 levels", teststate::stateBlock (nested (33)) },
        { "quoted /> does not close", teststate::stateBlock (quotedSelfClose) },
        { "stray closing tags buy no depth", teststate::stateBlock ("<r>" + strayClosers + nested (40) + "</r>") },
        { "instruction inside the root", teststate::stateBlock ("<K507><?x y?>text<EXTRA id=\"a\" value=\"b\"/></K507>") },
        { "quote in a tag name hides markup", teststate::stateBlock ("<K507><EXTR'><x></x><?a b?>text</K507>") },
        { "text content", teststate::stateBlock ("<K507>some text<EXTRA id=\"a\" value=\"b\"><x/></EXTRA></K507>") },
        { "CDATA", teststate::stateBlock ("<K507><EXTRA id=\"a\" value=\"b\"><![CDATA[x]]></EXTRA></K507>") },
        { "a tag name outside ASCII", teststate::stateBlock (juce::CharPointer_UTF8 ("<K507><P\xc3\xa9RAM id=\"kx_k507_output_sldr\" value=\"1\"/></K507>")) },
        { "an attribute name outside ASCII", teststate::stateBlock (juce::CharPointer_UTF8 ("<K507><PARAM \xc3\xa9"
                                                                                            "d=\"kx_k507_output_sldr\" value=\"1\"/></K507>")) },
        { "one attribute twice", teststate::stateBlock ("<K507><PARAM id=\"kx_k507_output_sldr\" id=\"kx_k507_input_sldr\" value=\"1\"/></K507>") },
        { "200000 levels", teststate::stateBlock (nested (200000)) },
        { "over 1 MiB", teststate::stateBlock (juce::String (big)) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateBlock::toXml (c.block), nullptr) << c.what;

    // StateTreeTest.cpp sends this same list through the processor, so a block added to it has to
    // be refused at both levels.
    for (const auto& c : teststate::hostileBlocks())
        EXPECT_EQ (StateBlock::toXml (c.block), nullptr) << c.what;
}

TEST (StateBlock, RefusesWhatNoStateHoldsBeforeParsing)
{
    struct Case
    {
        const char* what;
        // Kept as bytes, so that malformed UTF-8 can be spelled out one byte at a time.
        std::string text;
    };
    // C0 AD and E0 80 AD are both long spellings of "-", whose only valid form is the single byte
    // 2D; ED A0 80 encodes the surrogate U+D800. 1114112 is 0x110000, the first number past
    // U+10FFFF. In the two cases that reach past a quote, the semicolon that would end the
    // reference stands in the next attribute's value.
    const Case cases[] = {
        { "a binary attribute on a child", "<K507><EXTRA id=\"a\" base64:value=\"4.AAAA\"/></K507>" },
        { "overlong UTF-8 in a value", "<K507><EXTRA id=\"a\" value=\"\xC0\xAD\"/></K507>" },
        { "a three-byte overlong form", "<K507><EXTRA id=\"a\" value=\"\xE0\x80\xAD\"/></K507>" },
        { "a surrogate in UTF-8", "<K507><EXTRA id=\"a\" value=\"\xED\xA0\x80\"/></K507>" },
        { "a character reference between elements", "<K507>&#32;<EXTRA id=\"a\" value=\"b\"/></K507>" },
        { "text after the root", "<K507/>and more" },
        { "a reference reaching past its quote", "<K507><EXTRA id=\"&x\" value=\"y;\"/></K507>" },
        { "a character number past its quote", "<K507><EXTRA id=\"&#1\" value=\"2;\"/></K507>" },
        { "a reference to character 0", "<K507><EXTRA id=\"a\" value=\"&#0;\"/></K507>" },
        { "a reference past U+10FFFF", "<K507><EXTRA id=\"a\" value=\"&#1114112;\"/></K507>" },
        { "a reference to a surrogate", "<K507><EXTRA id=\"a\" value=\"&#xD800;\"/></K507>" },
        { "a reference without digits", "<K507><EXTRA id=\"a\" value=\"&#;\"/></K507>" },
        { "a quote that opens no value", "<K507><EXTRA id=\"a\" \"b\"/></K507>" },
        { "an unquoted value", "<K507><EXTRA id=a/></K507>" },
        { "an attribute name that is no XML name", "<K507><EXTRA 1d=\"a\"/></K507>" },
        { "one attribute twice, apart", "<K507 a=\"1\" b=\"2\" c=\"3\" a=\"4\"/>" },
        { "a tag name with a byte outside ASCII", "<K507><A\xC3\xA9/></K507>" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateBlock::toXml (teststate::byteBlock (c.text)), nullptr) << c.what;
}

TEST (StateBlock, AcceptsWhatTheFrameworkWouldRead)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        // The tag as the text spells it: reading keeps "k507" in lower case, and matching the
        // root's name is left to the processor.
        const char* rootTag;
    };

    // A length field that promises more than the data holds reads what is there.
    auto longLength = teststate::stateBlock ("<K507/>");
    // Byte 5 is the second byte of the length, so 0x10 there adds 16 * 256 = 4096 to what this
    // short text really has.
    static_cast<juce::uint8*> (longLength.getData())[5] = 0x10;
    // A length field that covers only part of the text reads that part.
    auto shortLength = teststate::rawBlock ("<K507/>trailing text");
    // Byte 4 is the lowest byte of the length, and 7 covers just "<K507/>". Were the rest read
    // too, it would be text after the root, which is refused.
    static_cast<juce::uint8*> (shortLength.getData())[4] = 7;

    // The case with a zero byte passes its length of 11 explicitly (7 + 1 + 3), since a
    // std::string made from the bare literal would stop at the zero. The comment cases hold tags
    // and an instruction that would count against the block outside a comment.
    const Case cases[] = {
        { "32 levels", teststate::stateBlock (nested (32)), "a" },
        { "comments do not nest", teststate::stateBlock ("<K507><!-- <a><a><a> --><x/><!-- <?x?> --></K507>"), "K507" },
        { "whitespace between elements", teststate::stateBlock ("<K507>\n  <x/>\n</K507>"), "K507" },
        { "quoted > and / in self-closing children", teststate::stateBlock ("<K507><EXTRA id=\"a/\" value=\">\"/></K507>"), "K507" },
        { "lower-case root", teststate::stateBlock ("<k507/>"), "k507" },
        { "references the writer writes, in any case", teststate::stateBlock ("<K507 a=\"&amp;&quot;&lt;&gt;&apos;&#10;&#233;&#x1F600;&AMP;\"/>"), "K507" },
        { "letters outside ASCII in a value", teststate::byteBlock ("<K507 a=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"/>"), "K507" },
        { "single quotes and spaces around =", teststate::stateBlock ("<K507 a = 'x' b='y'/>"), "K507" },
        { "a zero byte ends the text", teststate::byteBlock (std::string ("<K507/>\0<<<", 11)), "K507" },
        { "length beyond the data", longLength, "K507" },
        { "length shorter than the text", shortLength, "K507" },
    };

    for (const auto& c : cases)
    {
        const auto xml = StateBlock::toXml (c.block);
        // Has to be an ASSERT, because the next line dereferences the result.
        ASSERT_NE (xml, nullptr) << c.what;
        EXPECT_EQ (xml->getTagName(), juce::String (c.rootTag)) << c.what;
    }
}

TEST (StateBlock, EveryBlockItWritesReadsBackAndWritesTheSameBytes)
{
    // Every character a value can hold: controls, markup, quotes, letters of every UTF-8 length.
    juce::String everything;
    // Starts at 1, as a zero character would end the string.
    for (juce::juce_wchar c = 1; c < 0x80; ++c)
        everything += juce::String::charToString (c);
    // Letters of two, three and four bytes; the loop above supplied those of one.
    everything += juce::String (juce::CharPointer_UTF8 ("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));

    juce::XmlElement root ("K507");
    root.setAttribute ("a", everything);
    auto* child = root.createNewChildElement ("EXTRA");
    child->setAttribute ("id", "x:y.z-_1");
    child->setAttribute ("value", everything + everything);
    root.createNewChildElement ("empty");

    const auto written = StateBlock::fromXml (root);
    // sizeOf must give the size of the whole block, frame included, exactly as fromXml writes it.
    EXPECT_EQ (StateBlock::sizeOf (root), written.getSize());

    const auto read = StateBlock::toXml (written);
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (&root, false));
    // Equal trees are not enough: the second write must repeat the first byte for byte, or a state
    // would change with each load and save.
    EXPECT_EQ (StateBlock::fromXml (*read), written);
}

TEST (StateBlock, RefusesAFileThatItsNextWriteWouldMakeTooLargeToRead)
{
    // Raw line breaks come back as "&#10;": five bytes each. Find the most that is still read.
    auto withBreaks = [] (size_t n) {
        return teststate::byteBlock ("<K507><EXTRA id=\"x\" value=\"" + std::string (n, '\n') + "\"/></K507>");
    };

    // From here on accepted is a count that reads and refused one that does not, and the search
    // keeps it so.
    size_t accepted = 0, refused = StateBlock::maxBytes;
    ASSERT_NE (StateBlock::toXml (withBreaks (accepted)), nullptr);
    // Half of maxBytes in line breaks fits as it stands, but written back it would take two and a
    // half times maxBytes. The refusal therefore comes from the size of the next write, not from
    // the size of the input.
    ASSERT_EQ (StateBlock::toXml (withBreaks (refused / 2)), nullptr);
    // Halves the gap until the two counts are neighbours; this finds the true edge because more
    // breaks only make the written block larger.
    while (refused - accepted > 1)
    {
        const auto middle = (accepted + refused) / 2;
        (StateBlock::toXml (withBreaks (middle)) != nullptr ? accepted : refused) = middle;
    }

    const auto written = StateBlock::fromXml (*StateBlock::toXml (withBreaks (accepted)));
    EXPECT_LE (written.getSize(), StateBlock::maxBytes);
    // One more break would add five bytes, so the largest accepted block must end within the last
    // five sizes up to maxBytes.
    EXPECT_GT (written.getSize() + 5, StateBlock::maxBytes) << "refused only when the write would not fit";
    const auto again = StateBlock::toXml (written);
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (StateBlock::fromXml (*again), written);
}

TEST (StateBlock, HoldsAtMostSoManyElementsAndAttributes)
{
    // Tiny elements or attributes would each cost far more memory than their bytes once read,
    // and many attributes on one element take the framework's tree quadratic time.
    auto elements = [] (int n) {
        // The root counts as an element too, hence n - 1 children for n elements.
        return teststate::stateBlock ("<K507>" + juce::String::repeatedString ("<a/>", n - 1) + "</K507>");
    };
    auto attributes = [] (int n) {
        std::string text ("<K507");
        // Numbering the names keeps them distinct (a0, a1, ...), so a refusal cannot come from the
        // rule against repeated attributes.
        for (int i = 0; i < n; ++i)
            text += " a" + std::to_string (i) + "=\"\"";
        return teststate::byteBlock (text + "/>");
    };

    // Each limit is tested on both sides: the maximum itself is still read, one more is not.
    EXPECT_NE (StateBlock::toXml (elements (StateBlock::maxElements)), nullptr);
    EXPECT_EQ (StateBlock::toXml (elements (StateBlock::maxElements + 1)), nullptr);
    EXPECT_NE (StateBlock::toXml (attributes (StateBlock::maxAttributes)), nullptr);
    EXPECT_EQ (StateBlock::toXml (attributes (StateBlock::maxAttributes + 1)), nullptr);
    // The names and empty values add up to about 989000 bytes, just under 1 MiB, so it is the
    // count that has to refuse this text.
    EXPECT_EQ (StateBlock::toXml (attributes (100000)), nullptr) << "a megabyte of attributes";
}
