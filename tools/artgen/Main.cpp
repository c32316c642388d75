// The art generator: draws every image of the editor and writes it into resources/.
//
//   k507_artgen <resources folder> <output folder>
//
// The output folder receives contact-sheet.png (every image scaled down, strips as their first,
// middle and last pieces), machine-preview.png (the whole editor assembled at 2x) and
// catalogue.txt (identifier, pixel size, pieces, bytes).
#include "ArtKit.h"
#include "Catalogue.h"
#include "PngWriter.h"

#include <iostream>
#include <map>

namespace
{
// Lays the images out in catalogue order, seven to a row, each scaled to fit its cell above two
// caption lines. It looks images up by file name with at(), which throws when a name is not in the
// map.
juce::Image contactSheet (const std::vector<ArtItem>& items, const std::map<juce::String, juce::Image>& images)
{
    constexpr int cellW = 300, cellH = 230, columns = 7;
    // Rounds up, so a partly filled last row still gets its space: 15 items give (15 + 6) / 7 = 3
    // rows.
    const int rows = ((int) items.size() + columns - 1) / columns;
    auto sheet = art::newImage (cellW * columns, cellH * rows);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff6b6e72));

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const auto& image = images.at (item.fileName);
        // Item 9, for example, lands in column 2 of row 1, at (600, 230).
        const juce::Rectangle<int> cell ((int) (i % columns) * cellW, (int) (i / columns) * cellH, cellW, cellH);
        g.setColour (juce::Colour (0xff55585c));
        g.drawRect (cell);

        // A strip holds its pieces one below the other at equal height: 76 pixels in 2 pieces
        // gives 38 each.
        const int pieceH = item.height / item.pieces;
        juce::Array<int> shown { 0 };
        // Two pieces are a separate case, because first, middle and last would show the second
        // piece twice. Four pieces show 0, 2 and 3.
        if (item.pieces > 1)
            shown = item.pieces > 2 ? juce::Array<int> { 0, item.pieces / 2, item.pieces - 1 } : juce::Array<int> { 0, 1 };

        // After the margin and the 34 pixels kept for captions, 288 x 184 pixels remain, so three
        // pieces get 96 pixels of width each.
        auto area = cell.reduced (6).withTrimmedBottom (34).toFloat();
        const float slotW = area.getWidth() / (float) shown.size();
        for (int s = 0; s < shown.size(); ++s)
        {
            const auto piece = image.getClippedImage ({ 0, shown[s] * pieceH, item.width, pieceH });
            const auto slot = juce::Rectangle<float> (area.getX() + slotW * (float) s, area.getY(), slotW, area.getHeight()).reduced (2.0f);
            // Small icons keep their real size in the middle of the slot; larger pieces shrink
            // with their proportions kept.
            g.drawImage (piece, slot, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        }
        art::print (g, item.fileName.upToLastOccurrenceOf (".", false, false) + "_png", cell.withTrimmedTop (cellH - 36).toFloat().withHeight (18.0f),
                    12.5f, juce::Colours::white, juce::Justification::centred, 0.0f);
        art::print (g, juce::String (item.width) + " x " + juce::String (item.height) + (item.pieces > 1 ? "  (" + juce::String (item.pieces) + " x " + juce::String (pieceH) + ")" : juce::String()),
                    cell.withTrimmedTop (cellH - 18).toFloat().withHeight (16.0f), 11.5f, juce::Colour (0xffdcdcdc), juce::Justification::centred, 0.0f);
    }
    return sheet;
}
}

// Loads the font, then draws or reloads each catalogue item, and builds the table, the contact
// sheet and the previews from the collected images. Returns 2 when a folder argument is missing
// and 1 when the font does not load.
int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: k507_artgen <resources folder> <output folder> [name filter]\n";
        return 2;
    }

    // getChildFile returns an absolute path as it is, so both arguments may be absolute or
    // relative to the working directory.
    const juce::File resources (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const juce::String filter (argc > 3 ? argv[3] : "");
    output.createDirectory();

    // Comes before any drawing, because images and captions print text. A failure ends the run
    // here, before any image in the resources folder is rewritten.
    if (! art::loadTypeface (resources.getChildFile ("EditorFont.otf")))
    {
        std::cerr << "cannot load " << resources.getChildFile ("EditorFont.otf").getFullPathName() << "\n";
        return 1;
    }

    const auto items = buildCatalogue();
    std::map<juce::String, juce::Image> images;
    juce::String table;
    juce::int64 total = 0;
    bool ok = true;

    for (const auto& item : items)
    {
        const auto file = resources.getChildFile (item.fileName);
        juce::Image image;
        // The filter is a case-sensitive part of the file name, and an empty one selects every
        // item.
        if (filter.isEmpty() || item.fileName.contains (filter))
        {
            image = item.make();
            // The catalogue states each size separately from the code that draws it. The table,
            // the contact sheet and the piece heights all rely on the stated size, so an image of
            // another size is not written.
            if (image.getWidth() != item.width || image.getHeight() != item.height)
            {
                std::cerr << item.fileName << ": drawn " << image.getWidth() << "x" << image.getHeight() << "\n";
                ok = false;
                continue;
            }
            // Long film strips take a palette: their flat shading needs few colours.
            const bool indexed = item.pieces >= 60;
            // Handed to writeFile to be filled in, and reported for palette images alone.
            double meanError = 0.0;
            int maxError = 0;
            if (! PngWriter::writeFile (image, file, indexed, &meanError, &maxError))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                ok = false;
                continue;
            }
            std::cout << "wrote " << item.fileName << " (" << file.getSize() << " bytes";
            if (indexed)
                std::cout << ", palette: mean error " << meanError << ", max " << maxError;
            std::cout << ")" << std::endl;
            // The piece is read back from the written file rather than cut from the image in
            // memory, so it shows what the palette did to the colours.
            if (filter.isNotEmpty()) // a filtered run also shows the first piece at full size
                PngWriter::writeFile (juce::ImageFileFormat::loadFrom (file).getClippedImage ({ 0, 0, item.width, item.height / item.pieces }),
                                      output.getChildFile (item.fileName.replace (".png", "-0.png")));
        }
        else
        {
            // Items outside the filter come from disk as an earlier run left them, so the table,
            // contact sheet and previews still cover more than the filtered images.
            image = juce::ImageFileFormat::loadFrom (file);
        }

        // The key is the full file name with its extension, which is also what contactSheet and
        // the preview lookup ask for.
        images[item.fileName] = image;
        total += file.getSize();
        table << item.fileName.upToLastOccurrenceOf (".", false, false) << "_png\t" << item.width << "x" << item.height
              << "\t" << item.pieces << " x " << item.width << "x" << (item.height / item.pieces) << "\t" << file.getSize() << "\n";
    }
    // Three tabs put the sum under the byte column, the fourth one of the table.
    table << "total\t\t\t" << total << "\n";
    output.getChildFile ("catalogue.txt").replaceWithText (table);

    PngWriter::writeFile (contactSheet (items, images), output.getChildFile ("contact-sheet.png"));
    // An unknown name gives a null image here, where at() alone would throw.
    const auto named = [&images] (const juce::String& n) { return images.count (n) ? images.at (n) : juce::Image(); };
    const auto preview = machinePreview (named, 0);
    PngWriter::writeFile (preview, output.getChildFile ("machine-preview.png"));
    // Half the size of the preview, which is drawn at 1568 x 1574.
    PngWriter::writeFile (preview.rescaled (784, 787, juce::Graphics::highResamplingQuality), output.getChildFile ("machine-preview-1x.png"));
    PngWriter::writeFile (machinePreview (named, 1), output.getChildFile ("machine-preview-thru-classic.png"));
    PngWriter::writeFile (machinePreview (named, 2), output.getChildFile ("machine-preview-bypassed.png"));

    // Full-size details of the preview, for looking at the art closely.
    const struct
    {
        const char* name;
        juce::Rectangle<int> area;
    } details[] = {
        { "top", { 0, 0, 1568, 120 } }, { "deck-left", { 0, 50, 800, 660 } }, { "deck-right", { 768, 50, 800, 660 } }, { "main-left", { 0, 712, 800, 510 } }, { "main-right", { 768, 712, 800, 510 } }, { "bar-left", { 0, 1220, 800, 354 } }, { "bar-right", { 768, 1220, 800, 354 } }
    };
    // The areas are in pixels of the 2x preview. Left crops end at x 800 and right ones start at
    // 768, so each pair shares a 32 pixel strip and a detail at the middle is seen whole in at
    // least one of them if it is narrow enough.
    for (const auto& d : details)
        PngWriter::writeFile (preview.getClippedImage (d.area), output.getChildFile (juce::String ("preview-") + d.name + ".png"));
    std::cout << items.size() << " images, " << total << " bytes\n";
    return ok ? 0 : 1;
}
