/*
 * Turns bytes compiled into the plug-in into shared images and freshly built typefaces.
 */
#include "EmbeddedResources.h"

#include "ImageService.h"

juce::Image EmbeddedResources::getImage (const void* data, int sizeInBytes)
{
    return ImageService::shared().getImage (data, sizeInBytes);
}

juce::Typeface::Ptr EmbeddedResources::createEditorTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::EditorFont_otf, (size_t) BinaryData::EditorFont_otfSize);
}

void EmbeddedResources::installEditorTypeface (juce::LookAndFeel& look)
{
    // If the font bytes give no typeface, look keeps the default it had.
    if (auto typeface = createEditorTypeface())
        look.setDefaultSansSerifTypeface (typeface);
}
