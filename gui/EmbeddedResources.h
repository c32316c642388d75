#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

/**
    The editor's artwork and font, compiled into the plug-in (resources/, namespace BinaryData).

    A resource is named by its identifier: file ICON_02_phase.png is BinaryData::ICON_02_phase_png
    with its length BinaryData::ICON_02_phase_pngSize. Nothing is ever read from disk and nothing
    is looked up by name at run time.

    Images go through the editor's ImageService, keyed by the resource's data address: the first
    request decodes the bytes, later requests return the same image while anyone still holds it
    (an image nobody holds is let go and decoded again next time). Bytes that do not decode give a
    null image, which every drawing path of the editor skips. Call on the message thread.
*/
class EmbeddedResources
{
public:
    /** The whole image of an embedded resource (data address and length in bytes), shared. */
    static juce::Image getImage (const void* data, int sizeInBytes);

    /** A new typeface over the embedded font (Inter Display Medium, SIL Open Font License). */
    static juce::Typeface::Ptr createEditorTypeface();

    /** Installs the embedded font as look's default sans-serif typeface, so every text drawn
        with a default font uses it. */
    static void installEditorTypeface (juce::LookAndFeel& look);
};

/** The shared whole image of embedded resource identifier, e.g. K507_IMAGE (ICON_02_phase_png). */
#define K507_IMAGE(identifier) EmbeddedResources::getImage (BinaryData::identifier, BinaryData::identifier##Size)
