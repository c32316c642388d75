/*
 * Encodes an image as a PNG in memory with libpng and writes it to disk only if the bytes differ
 * from the file there. The pixels first become a Raster, either as direct colour or as indices
 * from PaletteQuantiser, and writeRaster then turns that into a PNG. encode runs this last step
 * twice with different row filters and keeps the smaller result. An empty block stands for failure
 * throughout.
 */
#include "PngWriter.h"

#include "PaletteQuantiser.h"

#include <png.h>

#include <vector>

namespace
{
// libpng calls this with finished bytes; its io pointer is the MemoryBlock that writeRaster
// registered.
void appendToBlock (png_structp png, png_bytep data, png_size_t length)
{
    static_cast<juce::MemoryBlock*> (png_get_io_ptr (png))->append (data, length);
}

// Memory needs no flushing, but a null callback would make libpng fall back on its own flush,
// which expects a FILE.
void flushNothing (png_structp) {}

bool isOpaque (const juce::Image::BitmapData& pixels)
{
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0xff)
                return false;
    return true;
}

/** Rows already in PNG byte order, plus what the header needs. */
struct Raster
{
    // colourType and bytesPerPixel have to agree: 4 for RGBA, 3 for RGB, 1 for palette indices.
    // The row stride is computed from the second, while libpng reads by the first.
    int width = 0, height = 0, colourType = PNG_COLOR_TYPE_RGB_ALPHA, bytesPerPixel = 4;
    std::vector<png_byte> bytes;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
};

juce::MemoryBlock writeRaster (const Raster& r, int filters)
{
    juce::MemoryBlock result;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return result;
    auto* info = png_create_info_struct (png);
    // An error in a later libpng call jumps back to this point, where the writer is freed and the
    // partial output is dropped for an empty block.
    if (info == nullptr || setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, info != nullptr ? &info : nullptr);
        return {};
    }

    png_set_write_fn (png, &result, appendToBlock, flushNothing);
    png_set_compression_level (png, 9);
    png_set_compression_mem_level (png, 9);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, filters);
    // The header goes in first, then the palette and its alpha, and png_write_info sends them out
    // ahead of the rows.
    png_set_IHDR (png, info, (png_uint_32) r.width, (png_uint_32) r.height, 8, r.colourType,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (! r.palette.empty())
    {
        png_set_PLTE (png, info, r.palette.data(), (int) r.palette.size());
        if (! r.paletteAlpha.empty())
            png_set_tRNS (png, info, r.paletteAlpha.data(), (int) r.paletteAlpha.size(), nullptr);
    }
    png_write_info (png, info);

    const size_t stride = (size_t) (r.width * r.bytesPerPixel);
    for (int y = 0; y < r.height; ++y)
        png_write_row (png, const_cast<png_bytep> (r.bytes.data() + stride * (size_t) y));

    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return result;
}

Raster directRaster (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    Raster r;
    r.width = pixels.width;
    r.height = pixels.height;
    // An opaque image drops its alpha channel: 100 by 10 pixels take 3000 bytes instead of 4000.
    const bool opaque = isOpaque (pixels);
    r.colourType = opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    r.bytesPerPixel = opaque ? 3 : 4;
    r.bytes.reserve ((size_t) (r.width * r.height * r.bytesPerPixel));
    for (int y = 0; y < r.height; ++y)
    {
        for (int x = 0; x < r.width; ++x)
        {
            // getPixelColour un-premultiplies, which is what PNG stores.
            const auto c = pixels.getPixelColour (x, y);
            r.bytes.push_back (c.getRed());
            r.bytes.push_back (c.getGreen());
            r.bytes.push_back (c.getBlue());
            if (! opaque)
                r.bytes.push_back (c.getAlpha());
        }
    }
    return r;
}

Raster indexedRaster (const juce::Image& image, double* meanError, int* maxError)
{
    auto q = PaletteQuantiser::quantise (image);
    Raster r;
    r.width = image.getWidth();
    r.height = image.getHeight();
    r.colourType = PNG_COLOR_TYPE_PALETTE;
    r.bytesPerPixel = 1;
    // The indices already run row by row from the top, one byte per pixel, so they serve as PNG
    // rows unchanged.
    r.bytes.assign (q.indices.begin(), q.indices.end());
    bool anyAlpha = false;
    for (auto argb : q.palette)
    {
        r.palette.push_back ({ (png_byte) ((argb >> 16) & 0xff), (png_byte) ((argb >> 8) & 0xff), (png_byte) (argb & 0xff) });
        r.paletteAlpha.push_back ((png_byte) (argb >> 24));
        anyAlpha = anyAlpha || (argb >> 24) != 0xff;
    }
    // With an opaque palette the alpha list is emptied, and writeRaster then leaves out the tRNS
    // chunk.
    if (! anyAlpha)
        r.paletteAlpha.clear();
    if (meanError != nullptr)
        *meanError = q.meanError;
    if (maxError != nullptr)
        *maxError = q.maxError;
    return r;
}
}

// Returns an empty block for an invalid image. The error outputs are set in indexed mode only;
// otherwise the caller's values stay as they were.
juce::MemoryBlock PngWriter::encode (const juce::Image& source, bool indexed, double* meanError, int* maxError)
{
    if (! source.isValid())
        return {};

    const auto image = source.convertedToFormat (juce::Image::ARGB);
    const auto raster = indexed ? indexedRaster (image, meanError, maxError) : directRaster (image);
    // Filters usually help smooth direct colour but often hurt palette indices, so both ways are
    // tried at the cost of compressing twice.
    auto adaptive = writeRaster (raster, PNG_ALL_FILTERS);
    auto plain = writeRaster (raster, PNG_FILTER_NONE);
    if (adaptive.isEmpty())
        return plain;
    // A failed plain attempt is empty and must not win for being smallest; on equal sizes the
    // adaptive one is kept.
    return ! plain.isEmpty() && plain.getSize() < adaptive.getSize() ? plain : adaptive;
}

// Returns false if encoding or writing fails; when encoding fails, a file already there is left
// untouched.
bool PngWriter::writeFile (const juce::Image& image, const juce::File& file, bool indexed, double* meanError, int* maxError)
{
    const auto bytes = encode (image, indexed, meanError, maxError);
    if (bytes.isEmpty())
        return false;

    // An identical file counts as success and is not rewritten, so its modification time stays the
    // same.
    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.loadFileAsData (existing) && existing == bytes)
        return true;

    return file.replaceWithData (bytes.getData(), bytes.getSize());
}
