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

    /** Draws source stretched over the whole of target (cleared first). Any thread: nothing is
        allocated but the renderer's own small state. */
    void resampleInto (const juce::Image& source, juce::Image& target)
    {
        target.clear (target.getBounds());
        if (! source.isValid())
            return;
        juce::Graphics g (target);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (source, target.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    /** A copy of the part of frame that holds any ink, and in offset where it lies in the frame;
        an image without alpha is copied whole, one with no ink at all gives a null image. The
        clear rest of a frame draws nothing, so it need not be kept: most of a needle's or a knob's
        frame is clear. */
    juce::Image trimmedCopy (const juce::Image& frame, juce::Point<int>& offset)
    {
        offset = {};
        if (! frame.isValid())
            return {};

        auto area = frame.getBounds();
        const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);
        if (frame.getFormat() == juce::Image::ARGB)
        {
            int left = frame.getWidth(), right = -1, top = frame.getHeight(), bottom = -1;
            for (int y = 0; y < frame.getHeight(); ++y)
            {
                const auto* line = pixels.getLinePointer (y);
                for (int x = 0; x < frame.getWidth(); ++x)
                    if (reinterpret_cast<const juce::PixelARGB*> (line + x * pixels.pixelStride)->getAlpha() != 0)
                    {
                        left = juce::jmin (left, x);
                        right = juce::jmax (right, x);
                        top = juce::jmin (top, y);
                        bottom = juce::jmax (bottom, y);
                    }
            }
            if (right < left)
                return {};
            area = juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
        }

        juce::Image copy (frame.getFormat(), area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
        const juce::Image::BitmapData out (copy, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            std::memcpy (out.getLinePointer (y), pixels.getPixelPointer (area.getX(), area.getY() + y),
                         (size_t) (area.getWidth() * pixels.pixelStride));
        offset = area.getPosition();
        return copy;
    }
}

namespace
{
    /** Moves the frames into one image, stacked, each frame a view of its part: one allocation
        per strip instead of one per frame, which the allocator can give back whole when the strip
        goes (many frame-sized blocks of many sizes would leave the heap fragmented). */
    void packFrames (ImageService::Frames& frames)
    {
        int width = 0, height = 0;
        auto format = juce::Image::RGB;
        for (const auto& image : frames.images)
            if (image.isValid())
            {
                width = juce::jmax (width, image.getWidth());
                height += image.getHeight();
                format = image.getFormat();
            }
        if (width <= 0 || frames.images.size() < 2)
            return;

        juce::Image strip (format, width, height, false, juce::SoftwareImageType());
        const juce::Image::BitmapData out (strip, juce::Image::BitmapData::writeOnly);
        int top = 0;
        for (auto& image : frames.images)
        {
            if (! image.isValid())
                continue;
            const juce::Image::BitmapData in (image, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < image.getHeight(); ++y)
                std::memcpy (out.getLinePointer (top + y), in.getLinePointer (y), (size_t) (image.getWidth() * in.pixelStride));
            const juce::Rectangle<int> area (0, top, image.getWidth(), image.getHeight());
            top += image.getHeight();
            image = strip.getClippedImage (area);
        }
    }
}

juce::Image ImageService::Frames::getWholeFrame (int index) const
{
    if (! juce::isPositiveAndBelow (index, images.size()) || frameSize.x <= 0 || frameSize.y <= 0)
        return {};
    const auto& part = images.getReference (index);
    juce::Image whole (part.isValid() ? part.getFormat() : juce::Image::ARGB, frameSize.x, frameSize.y, true);
    if (part.isValid())
    {
        juce::Graphics g (whole);
        g.drawImageAt (part, offsets[index].x, offsets[index].y);
    }
    return whole;
}

namespace
{
    void resampleWhileReading (StripDecoder& strip, ImageService::Frames& out, juce::ThreadPool* helpers)
    {
        // The calling thread reads one batch of frames while helper threads resample the batch before
        // it, each frame on its own: opening the editor waits for the longest of the two, not their sum.
        // Every image is made by the caller (the helpers only draw into them), and only two batches of
        // frames at full size exist at a time. Without helpers the caller resamples each batch itself.
        constexpr int batchFrames = 8;

        struct Batch
        {
            std::array<juce::Image, batchFrames> source, target;
            int first = 0, count = 0;
            std::atomic<int> remaining { 0 };
            juce::WaitableEvent done;
        };
        std::array<Batch, 2> batches;
        auto collect = [&out] (Batch& batch) {
            if (batch.count <= 0)
                return;
            batch.done.wait();
            for (int i = 0; i < batch.count; ++i)
                out.images.set (batch.first + i, trimmedCopy (batch.target[(size_t) i], out.offsets.getReference (batch.first + i)));
            batch.count = 0;
        };

        const auto size = out.frameSize;
        const int frameCount = out.images.size();
        for (int first = 0, which = 0; first < frameCount; first += batchFrames, which ^= 1)
        {
            auto& batch = batches[(size_t) which];
            collect (batch); // its frames are made: its buffers may be used again
            batch.first = first;
            batch.count = juce::jmin (batchFrames, frameCount - first);
            for (int i = 0; i < batch.count; ++i)
            {
                auto& source = batch.source[(size_t) i];
                if (! strip.readNextFrame (source))
                    source = {};
                auto& target = batch.target[(size_t) i];
                if (! target.isValid())
                    target = juce::Image (strip.hasAlpha() ? juce::Image::ARGB : juce::Image::RGB, size.x, size.y, false,
                                          juce::SoftwareImageType());
            }

            batch.done.reset();
            batch.remaining.store (batch.count);
            for (int i = 0; i < batch.count; ++i)
            {
                auto job = [&batch, i] {
                    resampleInto (batch.source[(size_t) i], batch.target[(size_t) i]);
                    if (batch.remaining.fetch_sub (1, std::memory_order_acq_rel) == 1)
                        batch.done.signal();
                };
                if (helpers != nullptr)
                    helpers->addJob (job);
                else
                    job();
            }
        }
        for (auto& batch : batches)
            collect (batch);
    }

    /** The frames of resource at size, made from its bytes (touches nothing of the service). */
    ImageService::FramesPtr makeFrames (const ImageService::Resource& resource, juce::Point<int> size, juce::ThreadPool* helpers)
    {
        const auto nativeSize = ImageService::getFrameSize (resource);
        if (! isSafeToDecode (resource.data, resource.size))
            return {};

        auto frames = std::make_shared<ImageService::Frames>();
        frames->frameSize = size;
        frames->images.insertMultiple (0, {}, resource.frameCount);
        frames->offsets.insertMultiple (0, {}, resource.frameCount);

        // The strip is read a frame at a time and never held whole.
        StripDecoder strip (resource.data, resource.size, resource.frameCount);
        if (strip.isValid() && strip.getFrameSize() == nativeSize)
        {
            if (size == nativeSize)
            {
                juce::Image frame;
                for (int i = 0; i < resource.frameCount; ++i)
                    if (strip.readNextFrame (frame))
                        frames->images.set (i, trimmedCopy (frame, frames->offsets.getReference (i)));
            }
            else
            {
                resampleWhileReading (strip, *frames, helpers);
            }
            packFrames (*frames);
            return frames;
        }

        // What cannot be read row by row (an interlaced image) is decoded whole.
        const auto whole = ImageService::cutStrip (decodeWhole (resource.data, resource.size), resource.frameCount);
        if (whole.isEmpty() || ! whole.getFirst().isValid() || whole.getFirst().getBounds().getBottomRight() != nativeSize)
            return {};
        for (int i = 0; i < resource.frameCount; ++i)
        {
            auto frame = whole[i];
            if (size != nativeSize)
            {
                juce::Image target (frame.getFormat(), size.x, size.y, false);
                resampleInto (whole[i], target);
                frame = target;
            }
            frames->images.set (i, trimmedCopy (frame, frames->offsets.getReference (i)));
        }
        packFrames (*frames);
        return frames;
    }
}

namespace
{
    ImageService* sharedService = nullptr; // message thread only
}

ImageService& ImageService::shared()
{
    if (sharedService == nullptr)
        sharedService = new ImageService();
    return *sharedService;
}

ImageService::~ImageService()
{
    // The threads finish what they are doing and stop before anything they might touch goes.
    background.reset();
    workers.reset();
    if (sharedService == this)
        sharedService = nullptr;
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

ImageService::FramesPtr ImageService::getFrames (const Resource& resource, juce::Point<int> size)
{
    if (resource.data == nullptr || resource.size <= 0 || resource.frameCount <= 0)
        return {};
    forgetReleased();
    if (size.x <= 0 || size.y <= 0)
        size = getFrameSize (resource);

    const Key key { resource.data, resource.frameCount, size.x, size.y };
    if (auto frames = find (key))
        return frames;

    if (workers == nullptr)
        workers = std::make_unique<juce::ThreadPool> (juce::jlimit (1, 4, juce::SystemStats::getNumCpus() - 1));
    auto frames = makeFrames (resource, size, workers.get());
    ++decodes;
    if (frames != nullptr)
        held[key] = frames;
    return frames;
}

std::shared_ptr<ImageService::Preparation> ImageService::prepare (const Resource& resource, juce::Point<int> size)
{
    auto preparation = std::make_shared<Preparation>();
    preparation->resource = resource;
    preparation->size = size;
    if (resource.data == nullptr || resource.size <= 0 || resource.frameCount <= 0 || size.x <= 0 || size.y <= 0)
    {
        preparation->ready.store (true);
        return preparation;
    }
    if (auto frames = find ({ resource.data, resource.frameCount, size.x, size.y }))
    {
        preparation->frames = frames;
        preparation->ready.store (true);
        return preparation;
    }

    // One thread of its own, reading and resampling alone: the helpers are for the message thread.
    if (background == nullptr)
        background = std::make_unique<juce::ThreadPool> (1);
    background->addJob ([preparation] {
        preparation->frames = makeFrames (preparation->resource, preparation->size, nullptr);
        preparation->ready.store (true, std::memory_order_release);
    });
    return preparation;
}

ImageService::FramesPtr ImageService::adopt (const Preparation& preparation)
{
    jassert (preparation.isReady());
    const Key key { preparation.resource.data, preparation.resource.frameCount, preparation.size.x, preparation.size.y };
    if (auto frames = find (key)) // made meanwhile for someone else
        return frames;
    if (preparation.frames != nullptr)
    {
        ++decodes;
        held[key] = preparation.frames;
    }
    return preparation.frames;
}

juce::Array<juce::Image> ImageService::cutStrip (const juce::Image& strip, int frameCount)
{
    juce::Array<juce::Image> frames;
    const int h = strip.isValid() && frameCount > 0 ? strip.getHeight() / frameCount : 0;
    for (int i = 0; i < frameCount; ++i)
        frames.add (h > 0 ? strip.getClippedImage ({ 0, i * h, strip.getWidth(), h }) : juce::Image());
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
            for (const auto& image : frames->images)
                bytes += pixelBytes (image);
    for (const auto& [data, image] : wholeImages)
        bytes += pixelBytes (image);
    return bytes;
}
