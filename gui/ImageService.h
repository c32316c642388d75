#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

#include <atomic>
#include <map>
#include <memory>
#include <tuple>

/**
    Every image the editor's panels draw, held only at the size it is drawn at and only while a
    panel holds it.

    An image is an embedded resource cut into equal frames stacked from the top (a film strip; a
    plain image is one frame). A panel asks for its frames at a size in physical pixels: the first
    request decodes the resource, later requests for the same resource, frame count and size share
    the same frames. The strip is read a frame at a time (never decoded whole), each frame resampled
    to the size asked for, and only the part of it with any ink is kept. When the last holder lets
    go of a set of frames, its pixels go too: nothing is kept for a panel that may open later.

    Message thread only: the panels paint there, and nothing here is shared with the audio thread.
    A strip made smaller is read a frame at a time and its frames are resampled on helper threads
    while the next are read; the call returns when all are made.
*/
class ImageService : private juce::DeletedAtShutdown
{
public:
    ~ImageService() override;

    /** An embedded resource (data address and length) and the frames it is cut into. */
    struct Resource
    {
        const void* data = nullptr;
        int size = 0;
        int frameCount = 1;
    };

    /** Frames of one resource at one size (frameSize). Each frame is kept as the part of it that
        holds any ink, at offsets[i] in the frame: its clear rest would draw nothing. A frame with no
        ink at all, or one that did not decode, is a null image. */
    struct Frames
    {
        juce::Array<juce::Image> images;
        juce::Array<juce::Point<int>> offsets;
        juce::Point<int> frameSize;

        /** Frame index whole, at frameSize (a new image; for checks of the art). */
        juce::Image getWholeFrame (int index) const;
    };
    using FramesPtr = std::shared_ptr<const Frames>;

    /** The service every panel of every open editor shares. It and its threads go when the
        framework shuts down (the plug-in unloaded), before the process's statics do. */
    static ImageService& shared();

    /** The frames of resource at size (physical pixels; 0 x 0 or the art's own frame size: the
        frames as decoded). Null when the resource does not decode. */
    FramesPtr getFrames (const Resource&, juce::Point<int> size = {});

    /** The whole image of a resource as decoded, shared with every other holder of it; kept
        until nobody else holds it (then let go at the next request or releaseUnused). */
    juce::Image getImage (const void* data, int size);

    /** Lets go of every whole image nobody else holds (an editor closing calls it). */
    void releaseUnused();

    /** Frames being made on a thread of the service's own, for a panel that must not wait for
        them (a change of tape formula while the deck shows). */
    struct Preparation
    {
        bool isReady() const noexcept { return ready.load (std::memory_order_acquire); }

        Resource resource;
        juce::Point<int> size;
        std::atomic<bool> ready { false };
        FramesPtr frames; // written once by the maker before ready, read only after it
    };

    /** Starts making the frames of resource at size (physical pixels) off the message thread;
        already held frames come back ready at once. */
    std::shared_ptr<Preparation> prepare (const Resource&, juce::Point<int> size);

    /** The frames of a ready preparation, now shared as getFrames would share them. */
    FramesPtr adopt (const Preparation&);

    /** The size of one frame of the art, read from the image header without decoding it (0 x 0
        when the bytes are no image the editor can read). */
    static juce::Point<int> getFrameSize (const Resource&);

    /** Frame i of a vertical strip of frameCount frames: the slice at row i x (H / N), H / N rows
        high (integer division). Empty images when the strip is invalid or too short. */
    static juce::Array<juce::Image> cutStrip (const juce::Image& strip, int frameCount);

    /** Bytes of pixels (4 a pixel) of every set of frames someone still holds and of every whole
        image kept. */
    size_t getHeldBytes() const;

    /** How many decodes have been made since the process started (for tests of what is shared). */
    int getDecodeCount() const noexcept { return decodes; }

private:
    ImageService() = default;
    using Key = std::tuple<const void*, int, int, int>; // data, frame count, width, height

    FramesPtr find (const Key&);
    void forgetReleased();

    std::map<Key, std::weak_ptr<const Frames>> held;
    std::map<const void*, juce::Image> wholeImages;
    int decodes = 0;
    std::unique_ptr<juce::ThreadPool> workers;    // resampling helpers, made on first need
    std::unique_ptr<juce::ThreadPool> background; // prepare's one thread, made on first need
};

/** An embedded resource by identifier, cut into frameCount frames, e.g. K507_STRIP (K507_KNsmlVU_png, 81). */
#define K507_STRIP(identifier, frameCount) \
    ImageService::Resource { BinaryData::identifier, BinaryData::identifier##Size, frameCount }
