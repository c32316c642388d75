/*
 * Decodes a PNG strip from memory with libpng, handing out its rows in groups of one frame. The
 * constructor reads the header, settles whether rows arrive as palette indices or as RGBA and
 * sizes one row buffer to match. Each readNextFrame call then continues where the last one
 * stopped, fills that buffer and converts it into the caller's image. Frames therefore come in
 * strip order, with no way back, and a decoding error ends the sequence for good.
 */
#include "StripDecoder.h"

#include <array>
#include <csetjmp>
#include <cstring>
#include <png.h>

// Owns the libpng structures and the read position within the caller's bytes. Those bytes are not
// copied, so they must outlive the decoder. libpng keeps a raw pointer to this object, so it must
// stay at one address, which the heap allocation ensures.
struct StripDecoder::Reader
{
    const unsigned char* data = nullptr;
    size_t size = 0, position = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~Reader()
    {
        if (png != nullptr)
            png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    }

    static void read (png_structp png, png_bytep out, png_size_t length)
    {
        auto* self = static_cast<Reader*> (png_get_io_ptr (png));
        // png_error does not return: it ends in the jump below, so the copy never runs past the
        // end of the data.
        if (self->position + length > self->size)
            png_error (png, "strip cut short");
        std::memcpy (out, self->data + self->position, length);
        self->position += length;
    }

    // libpng requires an error handler not to return. The jump lands in the setjmp of whichever
    // helper is running and makes it yield 1, so that helper returns false.
    static void error (png_structp png, png_const_charp) { png_longjmp (png, 1); }
    static void warning (png_structp, png_const_charp) {}
};

namespace
{
    // Each libpng call that may fail runs in a function of its own with nothing to destroy
    // between its setjmp and the call, so an error's longjmp skips no destructor.
    bool readHeader (png_structp png, png_infop info, png_uint_32& width, png_uint_32& height, int& interlace, bool& alpha,
                     std::array<juce::PixelARGB, 256>* palette)
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        png_read_info (png, info);
        int bitDepth = 0, colourType = 0;
        png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);

        png_bytep transAlpha = nullptr;
        png_color_16p transColour = nullptr;
        int transCount = 0;
        png_get_tRNS (png, info, &transAlpha, &transCount, &transColour);
        // Transparency can come from an alpha channel or from a tRNS chunk, so a palette image may
        // count as having alpha too.
        alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transCount != 0;

        png_colorp colours = nullptr;
        int colourCount = 0;
        // Palettes of fewer than 8 bits pack several indices into a byte, so they take the RGBA
        // route further down.
        if (colourType == PNG_COLOR_TYPE_PALETTE && bitDepth == 8 && png_get_PLTE (png, info, &colours, &colourCount) != 0)
        {
            // Rows stay palette indices, looked up in the palette converted once: the same
            // pixels as expanding every row to RGBA and converting each pixel.
            palette->fill (juce::PixelARGB (alpha ? 0 : 255, 0, 0, 0));
            for (int i = 0; i < juce::jmin (colourCount, 256); ++i)
            {
                auto& p = (*palette)[(size_t) i];
                // The transparency table may be shorter than the palette: with 3 entries, colour 5
                // gets alpha 255.
                const auto a = i < transCount && transAlpha != nullptr ? transAlpha[i] : (png_byte) 255;
                p.setARGB (a, colours[i].red, colours[i].green, colours[i].blue);
                p.premultiply();
            }
            png_read_update_info (png, info);
            // The row buffer is sized at one byte per pixel for this case, so any other row length
            // must be refused before rows are read.
            return png_get_rowbytes (png, info) == (png_size_t) width;
        }

        // The steps from here bring the remaining formats to 8-bit RGBA. The opaque filler byte
        // goes to images without alpha, so four bytes per pixel hold for all of them.
        if (bitDepth == 16)
            png_set_strip_16 (png);
        if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
            png_set_expand (png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb (png);
        if (png_get_valid (png, info, PNG_INFO_tRNS))
            png_set_expand (png);
        png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
        png_read_update_info (png, info);
        return png_get_rowbytes (png, info) == (png_size_t) width * 4;
    }

    bool readRows (png_structp png, unsigned char* rows, size_t stride, int count)
    {
        // The jump target set in readHeader died when that function returned, so a new one is
        // needed before reading rows.
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;
        for (int y = 0; y < count; ++y)
            png_read_row (png, rows + stride * (size_t) y, nullptr);
        return true;
    }
}

StripDecoder::StripDecoder (const void* data, int size, int frameCount)
    : reader (std::make_unique<Reader>())
{
    if (data == nullptr || size <= 0 || frameCount <= 0)
        return;

    reader->data = static_cast<const unsigned char*> (data);
    reader->size = (size_t) size;
    reader->png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, Reader::error, Reader::warning);
    if (reader->png == nullptr)
        return;
    reader->info = png_create_info_struct (reader->png);
    if (reader->info == nullptr)
        return;
    png_set_read_fn (reader->png, reader.get(), Reader::read);
    // The caller has checked every chunk's CRC already; the checksums need not be taken twice.
    png_set_crc_action (reader->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option (reader->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif

    png_uint_32 width = 0, height = 0;
    int interlace = 0;
    palette = std::make_unique<std::array<juce::PixelARGB, 256>>();
    if (! readHeader (reader->png, reader->info, width, height, interlace, alpha, palette.get())
        || interlace != PNG_INTERLACE_NONE || width == 0 || height < (png_uint_32) frameCount)
        return;
    // An RGBA row is four times the width, so a row as long as the width can only be indices. From
    // here on, a non-null palette means one byte per pixel.
    if (png_get_rowbytes (reader->png, reader->info) != (png_size_t) width)
        palette.reset(); // rows come expanded to RGBA

    // Rows left over by the division are never read: a height of 100 with 3 frames gives 33 rows
    // each and ignores the last.
    frameSize = { (int) width, (int) (height / (png_uint_32) frameCount) };
    framesLeft = frameCount;
    rows.resize ((size_t) width * (palette != nullptr ? 1 : 4) * (size_t) frameSize.y);
    valid = true;
}

StripDecoder::~StripDecoder() = default;

bool StripDecoder::readNextFrame (juce::Image& frame)
{
    if (! valid || framesLeft <= 0)
        return false;

    const size_t stride = (size_t) frameSize.x * (palette != nullptr ? 1 : 4);
    if (! readRows (reader->png, rows.data(), stride, frameSize.y))
    {
        // The stream cannot be resumed after an error, so later calls fail at once. The caller's
        // image has not been touched yet.
        valid = false;
        return false;
    }
    --framesLeft;

    const auto format = alpha ? juce::Image::ARGB : juce::Image::RGB;
    // A matching image is written in place, which also changes any other juce::Image sharing its
    // pixels. A new one needs no clearing because the loops below set each pixel.
    if (! frame.isValid() || frame.getFormat() != format || frame.getWidth() != frameSize.x || frame.getHeight() != frameSize.y)
        frame = juce::Image (format, frameSize.x, frameSize.y, false);

    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::writeOnly);
    if (palette != nullptr)
    {
        const auto& colours = *palette;
        for (int y = 0; y < frameSize.y; ++y)
        {
            const auto* src = rows.data() + stride * (size_t) y;
            auto* dest = pixels.getLinePointer (y);
            // The table is already premultiplied, so either format needs just a lookup per pixel.
            if (alpha)
            {
                auto* out = reinterpret_cast<juce::PixelARGB*> (dest);
                for (int x = 0; x < frameSize.x; ++x)
                    out[x] = colours[src[x]];
            }
            else
            {
                // Steps by pixelStride because an RGB pixel may take more than three bytes,
                // depending on the platform's image type.
                for (int x = 0; x < frameSize.x; ++x, dest += pixels.pixelStride)
                    reinterpret_cast<juce::PixelRGB*> (dest)->set (colours[src[x]]);
            }
        }
        return true;
    }

    for (int y = 0; y < frameSize.y; ++y)
    {
        const auto* src = rows.data() + stride * (size_t) y;
        auto* dest = pixels.getLinePointer (y);
        for (int x = 0; x < frameSize.x; ++x, src += 4, dest += pixels.pixelStride)
        {
            if (alpha)
            {
                auto* p = reinterpret_cast<juce::PixelARGB*> (dest);
                // libpng delivers alpha last, while setARGB takes it first. Premultiplying with
                // alpha 128 turns a red of 200 into 100.
                p->setARGB (src[3], src[0], src[1], src[2]);
                p->premultiply();
            }
            else
            {
                // PixelRGB has no alpha and ignores the first argument.
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, src[0], src[1], src[2]);
            }
        }
    }
    return true;
}
