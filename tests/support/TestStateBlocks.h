#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

/** State blocks and preset files built and read byte by byte, independent of the code under test. */
namespace teststate
{
constexpr juce::uint32 blockMagic = 0x21324356; // "VC2!"

/** magic, the text's UTF-8 length (little-endian), the text, a zero byte. */
juce::MemoryBlock rawBlock (const juce::String& xmlText, juce::uint32 magic = blockMagic);

/** rawBlock of the declaration and root text, as the framework writes it. */
juce::MemoryBlock stateBlock (const juce::String& rootText);

/** rawBlock of text taken byte for byte (it may hold bytes that are no UTF-8). */
juce::MemoryBlock byteBlock (const std::string& text);

/** A block given as hexadecimal digits (spaces ignored). */
juce::MemoryBlock fromHex (const char* hex);

/** Blocks a hostile or broken file may hold, with what each one does to a reader that trusts it. */
struct HostileBlock
{
    const char* what;
    juce::MemoryBlock block;
};

/** - a binary attribute that declares 2^64 - 1 bytes (31 bytes; an allocation failure escapes);
    - a binary attribute that declares 50,000,000 bytes (76 bytes; a 67 MB state);
    - overlong UTF-8 in a tag name and in an attribute name (the names change at each store);
    - an "EXTRA" value of 250,000 raw line breaks (a 250 kB block whose next store writes
      1.25 MB, too much to read back). */
std::vector<HostileBlock> hostileBlocks();

/** Writes bytes as the whole file (creating its folder). */
void writeFile (const juce::File& file, const juce::MemoryBlock& bytes);
/** A preset file holding stateBlock (rootText). */
void writePreset (const juce::File& file, const juce::String& rootText);

juce::MemoryBlock fileBytes (const juce::File& file);
/** The same bytes as a std::string (comparable also when empty). */
std::string fileByteString (const juce::File& file);
/** The root element of a file's block, or null. */
std::unique_ptr<juce::XmlElement> fileXml (const juce::File& file);
std::unique_ptr<juce::XmlElement> blockXml (const juce::MemoryBlock& block);

/** The "value" attribute of the first child with this tag and "id"; "<none>" when missing. */
juce::String entryValue (const juce::XmlElement& root, const juce::String& tag, const juce::String& id);
/** How many children have this tag and "id". */
int countEntries (const juce::XmlElement& root, const juce::String& tag, const juce::String& id);

/** Sets a file's modification time into the past, so a rewrite shows. */
void age (const juce::File& file, int secondsAgo);
}
