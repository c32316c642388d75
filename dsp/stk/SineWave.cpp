#include "SineWave.h"

#include "StkContext.h"

#include <cmath>

namespace stk
{
namespace
{
    // Twice pi to the precision the table was always built with, so the entries match exactly
    // (entry 2048 is about -6.46e-15 rather than 0).
    constexpr double tableTwoPi = 6.28318530717958;

    StkFrames buildTable()
    {
        StkFrames t (SineWave::tableSize + 1, 1);
        const double step = 1.0 / SineWave::tableSize;
        for (unsigned int i = 0; i <= SineWave::tableSize; ++i)
            t[i] = std::sin (tableTwoPi * (double) i * step);
        return t;
    }
}

const StkFrames& SineWave::getTable()
{
    // Built on first use; static initialisation is thread-safe, and the table is read-only after.
    static const StkFrames table = buildTable();
    return table;
}

SineWave::SineWave (StkContext& contextToUse)
    : Generator (contextToUse),
      table (getTable())
{
    context->addSampleRateAlert (this);
}

SineWave::~SineWave()
{
    context->removeSampleRateAlert (this);
}

void SineWave::setFrequency (double hz) noexcept
{
    if (std::isfinite (hz))
        rate = tableSize * hz / context->getSampleRate();
}

void SineWave::reset() noexcept
{
    time = 0.0;
    lastFrame[0] = 0.0;
}

StkFrames& SineWave::tick (StkFrames& frames, unsigned int channel)
{
    const unsigned int step = frames.channels();
    for (std::size_t i = channel; i < frames.size(); i += step)
        frames[i] = tick();

    return frames;
}

void SineWave::sampleRateChanged (double newRate, double oldRate)
{
    rate = oldRate * rate / newRate;
}
}
