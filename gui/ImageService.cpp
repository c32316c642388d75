#include "ImageService.h"

#include "StripDecoder.h"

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

    bool isPng (const juce::uint8* bytes, int size)
    {
        return size >= 4 && bytes[0] == pngSignature[0] && std::memcmp (bytes + 1, "PNG", 3) == 0;
    }

    /** False for bytes that claim to be a PNG but whose chunks are cut short, damaged (CRC) or
        out of order. JUCE's PNG reader, built against the system's libpng, does not survive a
        libpng error (its error handler returns instead of jumping out), so such bytes must never
        reach it. Bytes that are no PNG at all go to the framework, which finds no decoder. */
    bool isSafeToDecode (const void* data, int size)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);
        if (! isPng (bytes, size))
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

    juce::Image decodeWhole (const void* data, int size)
    {
        if (data == nullptr || size <= 0 || ! isSafeToDecode (data, size))
            return {};
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    size_t pixelBytes (const juce::Image& image)
    {
        return image.isValid() ? 4u * (size_t) image.getWidth() * (size_t) image.getHeight() : 0u;
    }

    /** Frame i of a vertical strip is the slice at row i x (H / N), H / N rows high. */
    juce::Array<juce::Image> cutStrip (const juce::Image& strip, int frameCount)
    {
        juce::Array<juce::Image> frames;
        const int h = strip.isValid() && frameCount > 0 ? strip.getHeight() / frameCount : 0;
        for (int i = 0; i < frameCount; ++i)
            frames.add (h > 0 ? strip.getClippedImage ({ 0, i * h, strip.getWidth(), h }) : juce::Image());
        return frames;
    }

    juce::Image resampled (const juce::Image& source, juce::Point<int> size)
    {
        if (! source.isValid())
            return {};
        // Made on whichever thread resamples: a software image, never one of the platform's.
        juce::Image image (source.hasAlphaChannel() ? juce::Image::ARGB : juce::Image::RGB, size.x, size.y, true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (source, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        return image;
    }
}

void ImageService::resampleWhileReading (StripDecoder& strip, juce::Array<juce::Image>& out, juce::Point<int> size)
{
    // The message thread reads one batch of frames while helper threads resample the batch before
    // it, each frame on its own: opening the editor waits for the longest of the two, not their sum.
    // Only two batches of full-size frames exist at a time.
    constexpr int batchFrames = 8;
    if (workers == nullptr)
        workers = std::make_unique<juce::ThreadPool> (juce::jlimit (1, 4, juce::SystemStats::getNumCpus() - 1));

    struct Batch
    {
        std::array<juce::Image, batchFrames> source;
        int first = 0, count = 0;
        std::atomic<int> remaining { 0 };
        juce::WaitableEvent done;
    };
    std::array<Batch, 2> batches;
    auto waitFor = [] (Batch& batch) {
        if (batch.count > 0)
            batch.done.wait();
        batch.count = 0;
    };

    const int frameCount = out.size();
    auto* results = out.getRawDataPointer();
    for (int first = 0, which = 0; first < frameCount; first += batchFrames, which ^= 1)
    {
        auto& batch = batches[(size_t) which];
        waitFor (batch); // its last frames are resampled: its buffers may be read into again
        batch.first = first;
        batch.count = juce::jmin (batchFrames, frameCount - first);
        for (int i = 0; i < batch.count; ++i)
            if (! strip.readNextFrame (batch.source[(size_t) i]))
                batch.source[(size_t) i] = {};

        batch.done.reset();
        batch.remaining.store (batch.count);
        for (int i = 0; i < batch.count; ++i)
            workers->addJob ([&batch, i, results, size] {
                results[batch.first + i] = resampled (batch.source[(size_t) i], size);
                if (batch.remaining.fetch_sub (1, std::memory_order_acq_rel) == 1)
                    batch.done.signal();
            });
    }
    for (auto& batch : batches)
        waitFor (batch);
}

ImageService& ImageService::shared()
{
    static ImageService service;
    return service;
}

juce::Image ImageService::getImage (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    releaseUnused();
    auto& image = wholeImages[data];
    if (image.isNull())
    {
        image = decodeWhole (data, size);
        ++decodes;
    }
    return image;
}

void ImageService::releaseUnused()
{
    for (auto it = wholeImages.begin(); it != wholeImages.end();)
        it = it->second.getReferenceCount() <= 1 ? wholeImages.erase (it) : std::next (it);
    forgetReleased();
}

void ImageService::forgetReleased()
{
    for (auto it = held.begin(); it != held.end();)
        it = it->second.expired() ? held.erase (it) : std::next (it);
}

ImageService::FramesPtr ImageService::find (const Key& key)
{
    if (auto found = held.find (key); found != held.end())
        return found->second.lock();
    return {};
}

ImageService::FramesPtr ImageService::decode (const Resource& resource)
{
    auto frames = std::make_shared<Frames>();
    const auto strip = decodeWhole (resource.data, resource.size);
    ++decodes;
    frames->images = cutStrip (strip, resource.frameCount);
    if (strip.isValid() && resource.frameCount > 0)
        frames->frameSize = { strip.getWidth(), strip.getHeight() / resource.frameCount };
    return frames;
}

ImageService::FramesPtr ImageService::getFrames (const Resource& resource, juce::Point<int> size)
{
    if (resource.data == nullptr || resource.size <= 0 || resource.frameCount <= 0)
        return {};
    forgetReleased();

    const auto nativeSize = getFrameSize (resource);
    if (size.x <= 0 || size.y <= 0)
        size = nativeSize;

    const Key key { resource.data, resource.frameCount, size.x, size.y };
    if (auto frames = find (key))
        return frames;

    // The decode at the art's own size, when someone draws it there.
    const Key nativeKey { resource.data, resource.frameCount, nativeSize.x, nativeSize.y };
    auto native = find (nativeKey);
    if (native == nullptr && size == nativeSize)
    {
        native = decode (resource);
        if (native->frameSize.x <= 0)
            return {};
        held[nativeKey] = native;
    }
    if (native != nullptr && size == native->frameSize)
        return native;

    auto frames = std::make_shared<Frames>();
    frames->frameSize = size;
    frames->images.ensureStorageAllocated (resource.frameCount);
    if (native != nullptr)
    {
        for (const auto& frame : native->images)
            frames->images.add (resampled (frame, size));
    }
    else
    {
        // Nobody draws it at its own size: the strip is read a frame at a time, never whole.
        if (! isSafeToDecode (resource.data, resource.size))
            return {};
        StripDecoder strip (resource.data, resource.size, resource.frameCount);
        if (! strip.isValid())
        {
            native = decode (resource);
            if (native->frameSize.x <= 0)
                return {};
            for (const auto& frame : native->images)
                frames->images.add (resampled (frame, size));
        }
        else
        {
            ++decodes;
            frames->images.insertMultiple (0, {}, resource.frameCount);
            resampleWhileReading (strip, frames->images, size);
        }
    }
    held[key] = frames;
    return frames;
}

juce::Point<int> ImageService::getFrameSize (const Resource& resource)
{
    const auto* bytes = static_cast<const juce::uint8*> (resource.data);
    if (bytes == nullptr || resource.frameCount <= 0 || ! isPng (bytes, resource.size) || resource.size < 24
        || std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return {};
    const auto width = readBigEndian (bytes + 16), height = readBigEndian (bytes + 20);
    if (width == 0 || height == 0 || width > largestSide || height > largestSide)
        return {};
    return { (int) width, (int) height / resource.frameCount };
}

size_t ImageService::getHeldBytes() const
{
    size_t bytes = 0;
    for (const auto& [key, entry] : held)
        if (auto frames = entry.lock())
            bytes += frames->images.isEmpty() ? 0u : pixelBytes (frames->images.getFirst()) * (size_t) frames->images.size();
    for (const auto& [data, image] : wholeImages)
        bytes += pixelBytes (image);
    return bytes;
}
