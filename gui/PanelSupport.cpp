/*
 * Draws art images at the pixel size a panel needs and keeps one scaled copy per slot, so the
 * costly resampling runs once per size and not at every paint.
 */
#include "PanelSupport.h"

void PrescaledImages::draw (juce::Graphics& g, const juce::Image& source, int slot, juce::Rectangle<float> area)
{
    const auto target = area.toNearestInt();
    if (! source.isValid() || target.isEmpty() || slot < 0)
        return;
    if (target.getWidth() == source.getWidth() && target.getHeight() == source.getHeight())
    {
        g.drawImageAt (source, target.getX(), target.getY());
        return;
    }

    // All slots share one size: the first draw at a new size drops every copy, and each is rebuilt
    // when its slot is next drawn.
    if (size != juce::Point<int> (target.getWidth(), target.getHeight()))
    {
        scaled.clear();
        size = { target.getWidth(), target.getHeight() };
    }
    if ((int) scaled.size() <= slot)
        scaled.resize ((size_t) slot + 1);

    // The copy is not compared with source, so a slot has to stand for the same image as long as
    // the size stays.
    auto& image = scaled[(size_t) slot];
    if (! image.isValid())
    {
        image = juce::Image (source.hasAlphaChannel() ? juce::Image::ARGB : juce::Image::RGB, size.x, size.y, true);
        juce::Graphics sg (image);
        sg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        sg.drawImage (source, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    g.drawImageAt (image, target.getX(), target.getY());
}
