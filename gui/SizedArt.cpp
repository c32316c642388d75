/*
 * Holds frames for one physical size at a time and replaces them when a draw needs another. They
 * come straight from the shared service inside draw, or from a background preparation that isReady
 * adopts, either when polled or when a draw asks for that same size.
 */
#include "SizedArt.h"

SizedArt::SizedArt (ImageService::Resource r)
    : resource (r)
{
}

void SizedArt::release() noexcept
{
    frames.reset();
    preparation.reset();
}

void SizedArt::prepareInBackground (juce::Point<int> size)
{
    if (size.x <= 0 || size.y <= 0 || (frames != nullptr && frames->frameSize == size)
        || (preparation != nullptr && preparation->size == size))
        return;
    preparation = ImageService::shared().prepare (resource, size);
}

bool SizedArt::isReady()
{
    if (preparation == nullptr)
        return true;
    if (! preparation->isReady())
        return false;
    frames = ImageService::shared().adopt (*preparation);
    preparation.reset();
    return true;
}

void SizedArt::draw (juce::Graphics& g, int frame, juce::Rectangle<float> area)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // At scale 1.5 an area of 10, 10, 100 x 20 becomes 15, 15, 150 x 30 pixels, and the frames are
    // made at 150 x 30.
    const auto target = (scale == 1.0f ? area : area * scale).toNearestInt();
    if (target.isEmpty() || ! juce::isPositiveAndBelow (frame, resource.frameCount))
        return;

    const juce::Point<int> size { target.getWidth(), target.getHeight() };
    lastSize = size;
    if (preparation != nullptr && preparation->size == size)
        isReady(); // frames finished in the background are taken over; unfinished ones are made here
    if (frames == nullptr || frames->frameSize != size)
    {
        // Without this a size that failed would be tried again at each repaint. Release does not
        // clear it; a failure at another size replaces it.
        if (size == failedSize)
            return;
        frames = ImageService::shared().getFrames (resource, size);
        if (frames == nullptr || frames->frameSize != size)
        {
            frames.reset();
            failedSize = size;
            return;
        }
    }

    const auto& image = frames->images.getReference (frame);
    if (! image.isValid())
        return; // a frame with no ink
    const auto at = target.getPosition() + frames->offsets[frame];
    // With scale 1.5, pixel 15 is placed at logical 10, which the context's own scale turns back
    // into 15.
    if (scale == 1.0f)
        g.drawImageAt (image, at.x, at.y);
    else // one image pixel on one screen pixel: the renderer copies instead of resampling
        g.drawImageTransformed (image, juce::AffineTransform::translation ((float) at.x, (float) at.y).scaled (1.0f / scale));
}
