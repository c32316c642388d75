/*
 * Builds JUCE's binary state blocks by hand and reads them back, so that tests can work with known
 * bytes. A block is a four-byte magic, a four-byte text length, the text and a zero byte; rawBlock
 * writes it from a juce::String and byteBlock from raw bytes, while stateBlock and writePreset add
 * the declaration and the file. Reading goes the other way, from file to bytes to JUCE's own
 * parser, and entryValue and countEntries then look at the root's direct children.
 */
#include "TestStateBlocks.h"

namespace teststate
{
juce::MemoryBlock rawBlock (const juce::String& xmlText, juce::uint32 magic)
{
    const auto utf8 = xmlText.toUTF8();
    // sizeInBytes counts the terminating zero, which the length field leaves out: the text abc
    // gives 3 and a block of 4 + 4 + 3 + 1 = 12 bytes.
    const auto length = (juce::uint32) utf8.sizeInBytes() - 1;

    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (utf8.getAddress(), length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock stateBlock (const juce::String& rootText)
{
    return rawBlock ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + rootText);
}

juce::MemoryBlock byteBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) blockMagic);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock fromHex (const char* hex)
{
    juce::MemoryBlock block;
    block.loadFromHexString (hex);
    return block;
}

std::vector<HostileBlock> hostileBlocks()
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    // The attribute-name literal is split after \xAD because the d that follows is a hex digit and
    // would be read as part of the escape.
    return {
        { "binary attribute of 2^64 - 1 bytes", fromHex ("56433221170000003c4b353037206261736536343a613d222d312e222f3e00") },
        { "binary attribute of 50,000,000 bytes", stateBlock ("<K507 base64:a=\"50000000.\"/>") },
        { "overlong UTF-8 in a tag name", fromHex ("56433221150000003c4b3530373e3c41c0ad422f3e3c2f4b3530373e00") },
        { "overlong UTF-8 in an attribute name", byteBlock ("<K507><EXTRA i\xC0\xAD"
                                                            "d=\"x\" value=\"1\"/></K507>") },
        { "250,000 raw line breaks", byteBlock (declaration + "<K507><EXTRA id=\"x\" value=\"" + std::string (250000, '\n') + "\"/></K507>") },
    };
}

void writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    // replaceWithData deletes the file when given no bytes, so an empty block needs create to
    // leave a file of length zero.
    if (bytes.isEmpty())
        file.create();
    else
        file.replaceWithData (bytes.getData(), bytes.getSize());
}

void writePreset (const juce::File& file, const juce::String& rootText)
{
    writeFile (file, stateBlock (rootText));
}

juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

std::string fileByteString (const juce::File& file)
{
    const auto bytes = fileBytes (file);
    return bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> blockXml (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

std::unique_ptr<juce::XmlElement> fileXml (const juce::File& file)
{
    return blockXml (fileBytes (file));
}

juce::String entryValue (const juce::XmlElement& root, const juce::String& tag, const juce::String& id)
{
    // The first match decides, even when it has no value attribute; a later duplicate is not
    // consulted.
    for (auto* child : root.getChildIterator())
        if (child->getTagName() == tag && child->getStringAttribute ("id") == id)
            return child->hasAttribute ("value") ? child->getStringAttribute ("value") : juce::String ("<none>");
    return "<none>";
}

int countEntries (const juce::XmlElement& root, const juce::String& tag, const juce::String& id)
{
    int n = 0;
    for (auto* child : root.getChildIterator())
        if (child->getTagName() == tag && child->getStringAttribute ("id") == id)
            ++n;
    return n;
}

void age (const juce::File& file, int secondsAgo)
{
    file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (secondsAgo));
}
}
