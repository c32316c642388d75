/*
 * Counts the distinct premultiplied colours of an image, cuts that list into boxes, averages each
 * box to one palette entry and then maps the colours to their nearest entries. A box is only an
 * index range into the shared list of entries, so a cut may reorder entries inside its own range
 * and nowhere else. The last sort by key breaks those ranges up, which is why it has to wait until
 * the averages are taken.
 */
#include "PaletteQuantiser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace
{
using Colour4 = std::array<int, 4>; // premultiplied r, g, b and alpha

struct Entry
{
    juce::uint32 key; // premultiplied ARGB
    juce::uint32 count;
    Colour4 c;
};

Colour4 unpack (juce::uint32 k)
{
    return { (int) ((k >> 16) & 0xff), (int) ((k >> 8) & 0xff), (int) (k & 0xff), (int) (k >> 24) };
}

// Alpha errors show more than colour errors of the same size.
constexpr int weights[4] = { 2, 3, 1, 4 };

struct Box
{
    size_t begin, end;
    double priority = 0.0;
    int channel = 0;
};

// Picks the channel with the widest weighted spread and ranks the box by that spread times the
// square root of its pixel count. Example: red 10 to 50 gives 40 * 2 = 80 and alpha 200 to 225
// gives 25 * 4 = 100, so alpha wins; with 100 pixels the priority is 100 * 10 = 1000.
void measure (Box& box, const std::vector<Entry>& entries)
{
    int lo[4] = { 255, 255, 255, 255 }, hi[4] = { 0, 0, 0, 0 };
    double count = 0.0;
    for (size_t i = box.begin; i < box.end; ++i)
    {
        for (int ch = 0; ch < 4; ++ch)
        {
            lo[ch] = std::min (lo[ch], entries[i].c[(size_t) ch]);
            hi[ch] = std::max (hi[ch], entries[i].c[(size_t) ch]);
        }
        count += entries[i].count;
    }
    int best = 0, bestRange = -1;
    for (int ch = 0; ch < 4; ++ch)
    {
        const int range = (hi[ch] - lo[ch]) * weights[ch];
        if (range > bestRange)
        {
            bestRange = range;
            best = ch;
        }
    }
    box.channel = best;
    // One colour cannot be split, so such a box gets a negative priority, which the cutting loop
    // reads as finished.
    box.priority = box.end - box.begin > 1 ? (double) bestRange * std::sqrt (count) : -1.0;
}
}

PaletteQuantiser::Result PaletteQuantiser::quantise (const juce::Image& source, int maxColours)
{
    const auto image = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const int w = pixels.width, h = pixels.height;

    std::vector<juce::uint32> keys ((size_t) w * (size_t) h);
    std::unordered_map<juce::uint32, juce::uint32> histogram;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            // Fully transparent pixels share key 0, so they take up one entry at most.
            const juce::uint32 key = p->getAlpha() == 0 ? 0u : p->getNativeARGB();
            keys[(size_t) y * (size_t) w + (size_t) x] = key;
            ++histogram[key];
        }
    }

    std::vector<Entry> entries;
    entries.reserve (histogram.size());
    for (const auto& [key, count] : histogram)
        entries.push_back ({ key, count, unpack (key) });
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.key < b.key; });

    std::vector<Box> boxes { { 0, entries.size() } };
    measure (boxes[0], entries);
    while ((int) boxes.size() < maxColours)
    {
        auto it = std::max_element (boxes.begin(), boxes.end(), [] (const Box& a, const Box& b) { return a.priority < b.priority; });
        // The best box is already a single colour, so all of them are, and the palette stays
        // smaller than maxColours.
        if (it->priority < 0.0)
            break;

        const int ch = it->channel;
        // The key breaks ties because std::sort is not stable; keys are unique, so the order is
        // fully determined.
        std::sort (entries.begin() + (long) it->begin, entries.begin() + (long) it->end, [ch] (const Entry& a, const Entry& b) {
            return a.c[(size_t) ch] != b.c[(size_t) ch] ? a.c[(size_t) ch] < b.c[(size_t) ch] : a.key < b.key;
        });
        double total = 0.0;
        for (size_t i = it->begin; i < it->end; ++i)
            total += entries[i].count;
        double running = 0.0;
        size_t split = it->begin + 1;
        // Stopping before the last entry keeps both halves non-empty. Counts 5, 1, 1, 1 cut after
        // the first entry, as 5 is at least half of 8; counts 1, 1, 1, 5 never reach half and cut
        // before the last.
        for (size_t i = it->begin; i < it->end - 1; ++i)
        {
            running += entries[i].count;
            split = i + 1;
            if (running >= total * 0.5)
                break;
        }

        // The upper half needs the old end, so it is built before that is overwritten. The
        // push_back comes last because it may reallocate and invalidate the iterator.
        Box upper { split, it->end };
        it->end = split;
        measure (*it, entries);
        measure (upper, entries);
        boxes.push_back (upper);
    }

    Result result;
    std::vector<Colour4> premultiplied;
    for (const auto& box : boxes)
    {
        double sum[4] = {}, count = 0.0;
        for (size_t i = box.begin; i < box.end; ++i)
        {
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += (double) entries[i].c[(size_t) ch] * entries[i].count;
            count += entries[i].count;
        }
        Colour4 c;
        for (int ch = 0; ch < 4; ++ch)
            c[(size_t) ch] = (int) std::lround (sum[ch] / count);
        // Keeps to the premultiplied rule that no colour channel exceeds alpha.
        for (int ch = 0; ch < 3; ++ch)
            c[(size_t) ch] = std::min (c[(size_t) ch], c[3]);
        premultiplied.push_back (c);

        const int a = c[3];
        // Undoes the premultiplication: 64 at alpha 128 becomes 127.5, rounded to 128. Alpha 0
        // would divide by zero, so it yields 0.
        auto straight = [a] (int v) { return a == 0 ? 0 : std::min (255, (int) std::lround (v * 255.0 / a)); };
        result.palette.push_back (((juce::uint32) a << 24) | ((juce::uint32) straight (c[0]) << 16)
                                  | ((juce::uint32) straight (c[1]) << 8) | (juce::uint32) straight (c[2]));
    }

    // Every colour goes to its nearest palette entry.
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.key < b.key; });
    // Runs parallel to the entries in key order; the lookup at the end relies on that.
    std::vector<juce::uint8> nearest (entries.size());
    double errorSum = 0.0, errorCount = 0.0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // A negative best means nothing has been compared yet; on equal distances the lower index
        // stays.
        long best = -1, bestIndex = 0;
        for (size_t p = 0; p < premultiplied.size(); ++p)
        {
            long d = 0;
            for (int ch = 0; ch < 4; ++ch)
            {
                const long diff = entries[i].c[(size_t) ch] - premultiplied[p][(size_t) ch];
                d += diff * diff * weights[ch];
            }
            if (best < 0 || d < best)
            {
                best = d;
                bestIndex = (long) p;
            }
        }
        // The index has to fit in a byte, which limits the palette to 256 entries.
        nearest[i] = (juce::uint8) bestIndex;
        for (int ch = 0; ch < 4; ++ch)
        {
            const int e = std::abs (entries[i].c[(size_t) ch] - premultiplied[(size_t) bestIndex][(size_t) ch]);
            result.maxError = std::max (result.maxError, e);
            // The mean weighs an error by the pixels that have the colour, while the maximum
            // ignores how common it is. Both are measured on premultiplied values.
            errorSum += (double) e * entries[i].count;
        }
        errorCount += 4.0 * entries[i].count;
    }
    result.meanError = errorCount > 0.0 ? errorSum / errorCount : 0.0;

    result.indices.resize (keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // The keys all went through the histogram, so the search finds an exact match.
        const auto it = std::lower_bound (entries.begin(), entries.end(), keys[i], [] (const Entry& e, juce::uint32 k) { return e.key < k; });
        result.indices[i] = nearest[(size_t) (it - entries.begin())];
    }
    return result;
}
