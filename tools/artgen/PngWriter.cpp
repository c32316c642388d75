#include "PngWriter.h"

#include <png.h>

#include <vector>

namespace
{
    void appendToBlock (png_structp png, png_bytep data, png_size_t length)
    {
        static_cast<juce::MemoryBlock*> (png_get_io_ptr (png))->append (data, length);
    }

    void flushNothing (png_structp) {}

    bool isOpaque (const juce::Image::BitmapData& pixels)
    {
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (pixels.getPixelColour (x, y).getAlpha() != 0xff)
                    return false;
        return true;
    }
}

juce::MemoryBlock PngWriter::encode (const juce::Image& source)
{
    juce::MemoryBlock result;
    if (! source.isValid())
        return result;

    const auto image = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const bool opaque = isOpaque (pixels);
    const int channels = opaque ? 3 : 4;

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return result;

    auto* info = png_create_info_struct (png);
    if (info == nullptr || setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, info != nullptr ? &info : nullptr);
        return {};
    }

    png_set_write_fn (png, &result, appendToBlock, flushNothing);
    png_set_compression_level (png, 9);
    png_set_compression_mem_level (png, 9);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR (png, info, (png_uint_32) pixels.width, (png_uint_32) pixels.height, 8,
                  opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info (png, info);

    std::vector<png_byte> row ((size_t) (pixels.width * channels));
    for (int y = 0; y < pixels.height; ++y)
    {
        auto* out = row.data();
        for (int x = 0; x < pixels.width; ++x)
        {
            // getPixelColour un-premultiplies, which is what PNG stores.
            const auto c = pixels.getPixelColour (x, y);
            *out++ = c.getRed();
            *out++ = c.getGreen();
            *out++ = c.getBlue();
            if (! opaque)
                *out++ = c.getAlpha();
        }
        png_write_row (png, row.data());
    }

    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return result;
}

bool PngWriter::writeFile (const juce::Image& image, const juce::File& file)
{
    const auto bytes = encode (image);
    if (bytes.isEmpty())
        return false;

    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.loadFileAsData (existing) && existing == bytes)
        return true;

    return file.replaceWithData (bytes.getData(), bytes.getSize());
}
