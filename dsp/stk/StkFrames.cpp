/*
 * Owns a heap array that grows but never shrinks; constructors and assignment size it through
 * resize(), and the destructor frees it.
 */
#include "StkFrames.h"

#include <algorithm>

namespace stk
{
StkFrames::StkFrames (std::size_t frames, unsigned int channels)
{
    resize (frames, channels);
}

StkFrames::StkFrames (double value, std::size_t frames, unsigned int channels)
{
    resize (frames, channels, value);
}

StkFrames::StkFrames (const StkFrames& other)
{
    resize (other.nFrames, other.nChannels);
    std::copy (other.data, other.data + totalSize, data);
}

StkFrames& StkFrames::operator= (const StkFrames& other)
{
    // Copying onto itself is skipped, since std::copy must not write into its own source range.
    if (this != &other)
    {
        resize (other.nFrames, other.nChannels);
        std::copy (other.data, other.data + totalSize, data);
    }

    return *this;
}

StkFrames::~StkFrames()
{
    delete[] data;
}

void StkFrames::resize (std::size_t frames, unsigned int channels)
{
    nFrames = frames;
    nChannels = channels;
    totalSize = frames * channels;

    // With 8 elements held, 2 x 2 keeps the array and its old values, while 2 x 5 needs 10 and
    // replaces it.
    if (totalSize > allocated)
    {
        delete[] data;
        data = new double[totalSize];
        allocated = totalSize;
    }
}

void StkFrames::resize (std::size_t frames, unsigned int channels, double value)
{
    resize (frames, channels);
    std::fill (data, data + totalSize, value);
}
}
