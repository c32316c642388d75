#pragma once

#include <cstddef>

namespace stk
{
/**
    Interleaved frames of doubles: nFrames frames of nChannels channels each, stored frame after
    frame. Elements are read and written by flat index or by (frame, channel).

    resize() allocates only when the new size exceeds the storage already held (and then does not
    keep the old contents), so shrinking and growing back within the storage never allocates.
*/
class StkFrames
{
public:
    explicit StkFrames (std::size_t nFrames = 0, unsigned int nChannels = 0);
    StkFrames (double value, std::size_t nFrames, unsigned int nChannels);
    StkFrames (const StkFrames& other);
    StkFrames& operator= (const StkFrames& other);
    ~StkFrames();

    /** Sets the counts; allocates new (uninitialised) storage of exactly the new size only when
        it exceeds the storage held. May allocate: not for the audio thread. */
    void resize (std::size_t nFrames, unsigned int nChannels = 1);
    /** As resize (nFrames, nChannels), then writes value into every element. */
    void resize (std::size_t nFrames, unsigned int nChannels, double value);

    double& operator[] (std::size_t n) noexcept { return data[n]; }
    double operator[] (std::size_t n) const noexcept { return data[n]; }
    double& operator() (std::size_t frame, unsigned int channel) noexcept { return data[frame * nChannels + channel]; }
    double operator() (std::size_t frame, unsigned int channel) const noexcept { return data[frame * nChannels + channel]; }

    std::size_t size() const noexcept { return totalSize; }
    bool empty() const noexcept { return totalSize == 0; }
    std::size_t frames() const noexcept { return nFrames; }
    unsigned int channels() const noexcept { return nChannels; }
    std::size_t bufferSize() const noexcept { return allocated; }

    double* getData() noexcept { return data; }
    const double* getData() const noexcept { return data; }

private:
    double* data = nullptr;
    std::size_t nFrames = 0;
    unsigned int nChannels = 0;
    std::size_t totalSize = 0;
    std::size_t allocated = 0;
};
}
