#include "SizedArt.h"

SizedArt::SizedArt (ImageService::Resource r)
    : resource (r)
{
}

void SizedArt::release() noexcept
{
    frames.reset();
}

void SizedArt::draw (juce::Graphics& g, int frame, juce::Rectangle<float> area)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto target = (scale == 1.0f ? area : area * scale).toNearestInt();
    if (target.isEmpty() || ! juce::isPositiveAndBelow (frame, resource.frameCount))
        return;

    const juce::Point<int> size { target.getWidth(), target.getHeight() };
    if (frames == nullptr || frames->frameSize != size)
    {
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
    if (scale == 1.0f)
        g.drawImageAt (image, at.x, at.y);
    else // one image pixel on one screen pixel: the renderer copies instead of resampling
        g.drawImageTransformed (image, juce::AffineTransform::translation ((float) at.x, (float) at.y).scaled (1.0f / scale));
}
