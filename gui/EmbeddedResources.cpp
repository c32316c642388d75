#include "EmbeddedResources.h"

#include <array>
#include <cstring>

namespace
{
    constexpr unsigned char pngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    constexpr juce::uint32 largestSide = 1u << 16; // far above any image of the editor

    juce::uint32 readBigEndian (const juce::uint8* p)
    {
        return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
    }

    juce::uint32 crc32 (const juce::uint8* data, size_t size)
    {
        static const auto table = [] {
            std::array<juce::uint32, 256> t {};
            for (juce::uint32 n = 0; n < 256; ++n)
            {
                juce::uint32 c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
                t[n] = c;
            }
            return t;
        }();

        juce::uint32 c = 0xffffffffu;
        for (size_t i = 0; i < size; ++i)
            c = table[(c ^ data[i]) & 0xffu] ^ (c >> 8);
        return c ^ 0xffffffffu;
    }

    /** False for bytes that claim to be a PNG but whose chunks are cut short, damaged (CRC) or
        out of order. JUCE's PNG reader, built against the system's libpng, does not survive a
        libpng error (its error handler returns instead of jumping out), so such bytes must never
        reach it. Bytes that are no PNG at all go to the framework, which finds no decoder. */
    bool isSafeToDecode (const void* data, int size)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);
        if (size < 4 || bytes[0] != pngSignature[0] || std::memcmp (bytes + 1, "PNG", 3) != 0)
            return true;
        if (size < 8 || std::memcmp (bytes, pngSignature, sizeof (pngSignature)) != 0)
            return false;

        size_t pos = sizeof (pngSignature);
        bool first = true;
        while (pos + 12 <= (size_t) size)
        {
            const juce::uint32 length = readBigEndian (bytes + pos);
            if (length > (juce::uint32) size || pos + 12 + length > (size_t) size)
                return false;

            const auto* type = bytes + pos + 4;
            if (crc32 (type, length + 4) != readBigEndian (type + 4 + length))
                return false;

            if (first)
            {
                if (std::memcmp (type, "IHDR", 4) != 0 || length != 13)
                    return false;
                const auto width = readBigEndian (type + 4), height = readBigEndian (type + 8);
                if (width == 0 || height == 0 || width > largestSide || height > largestSide)
                    return false;
                first = false;
            }

            if (std::memcmp (type, "IEND", 4) == 0)
                return true;
            pos += 12 + length;
        }
        return false;
    }
}

juce::Image EmbeddedResources::getImage (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};

    // The steps of juce::ImageCache::getFromMemory, with the bytes checked before the first decode.
    const auto hashCode = (juce::int64) (juce::pointer_sized_int) data;
    auto image = juce::ImageCache::getFromHashCode (hashCode);
    if (image.isNull() && isSafeToDecode (data, sizeInBytes))
    {
        image = juce::ImageFileFormat::loadFrom (data, (size_t) sizeInBytes);
        juce::ImageCache::addImageToCache (image, hashCode);
    }
    return image;
}

juce::Typeface::Ptr EmbeddedResources::createEditorTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::EditorFont_otf, (size_t) BinaryData::EditorFont_otfSize);
}

void EmbeddedResources::installEditorTypeface (juce::LookAndFeel& look)
{
    if (auto typeface = createEditorTypeface())
        look.setDefaultSansSerifTypeface (typeface);
}
