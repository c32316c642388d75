#pragma once

#include "ImageService.h"

/**
    One piece of art a panel draws (a film strip or a single image), through the ImageService at
    the size it covers on the physical screen: the logical rectangle times the graphics context's
    physical pixel scale (display scale and any scale transform of the editor, such as the host's
    scale factor). The frames are made on the first draw at a size and then only copied; under a
    scale transform the prepared pixels are copied one to one to the screen instead of being
    stretched again at every repaint.

    Nothing is decoded before the first draw, and release() lets go of the frames (a panel that
    is hidden, a tape formula no longer shown). Message thread only.
*/
class SizedArt
{
public:
    explicit SizedArt (ImageService::Resource);

    /** Draws frame into area (rounded to whole physical pixels) at the context's opacity. An
        invalid frame or area, or art that does not decode, draws nothing. */
    void draw (juce::Graphics&, int frame, juce::Rectangle<float> area);

    /** Lets go of the frames (and of any being made); the next draw makes them again. */
    void release() noexcept;

    /** Starts making the frames off the message thread at size (physical pixels; of an empty
        size nothing: the first draw makes them). */
    void prepareInBackground (juce::Point<int> size);

    /** The physical size of the last draw (0 x 0 before the first). */
    juce::Point<int> getLastSize() const noexcept { return lastSize; }

    /** False while frames are being made in the background; takes over frames finished there. */
    bool isReady();

    /** Whether frames are held (drawn since the last release). */
    bool isHeld() const noexcept { return frames != nullptr; }

    /** The size of one frame of the art itself, from its header (no decode). */
    juce::Point<int> getArtFrameSize() const { return ImageService::getFrameSize (resource); }
    int getFrameCount() const noexcept { return resource.frameCount; }

    /** The frames as held, at the size last drawn (null before the first draw). */
    const ImageService::Frames* getHeldFrames() const noexcept { return frames.get(); }

private:
    ImageService::Resource resource;
    ImageService::FramesPtr frames;
    std::shared_ptr<ImageService::Preparation> preparation;
    juce::Point<int> lastSize;              // physical size of the last draw
    juce::Point<int> failedSize { -1, -1 }; // a size whose frames could not be made
};
