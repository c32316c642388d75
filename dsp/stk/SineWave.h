#pragma once

#include "Generator.h"

#include <cmath>

namespace stk
{
/**
    A table-lookup sine oscillator with linear interpolation between the entries of one table of
    2048 steps per cycle (plus a guard entry), shared by every oscillator in the process.

    The oscillator registers with its context, so a sample-rate change keeps its frequency. It
    allocates nothing after construction; the shared table is built once, on first use.
*/
class SineWave : public Generator
{
public:
    /** Table entries per cycle. */
    static constexpr unsigned int tableSize = 2048;

    explicit SineWave (StkContext& context);
    ~SineWave() override;

    /** Sets the frequency in Hz at the context's rate (may be negative; non-finite values are
        ignored). */
    void setFrequency (double hz) noexcept;

    /** Phase to the start of the table; the last output becomes 0. */
    void reset() noexcept;

    /** Sets the step in table entries per sample directly. */
    void setRate (double newRate) noexcept { rate = newRate; }
    double getRate() const noexcept { return rate; }

    /** Moves the phase by a number of cycles (1 = a whole period). */
    void addPhase (double cycles) noexcept { time += cycles * tableSize; }

    /** Sets a phase offset in cycles relative to the previous offset. */
    void addPhaseOffset (double cycles) noexcept
    {
        time += (cycles - phaseOffset) * tableSize;
        phaseOffset = cycles;
    }

    /** The next sample. */
    double tick() noexcept
    {
        if (! (time > -(double) tableSize && time < 2.0 * tableSize))
            time = std::isfinite (time) ? std::fmod (time, (double) tableSize) : 0.0;

        while (time < 0.0)
            time += tableSize;
        while (time >= tableSize)
            time -= tableSize;

        iIndex = (unsigned int) time;
        alpha = time - iIndex;
        double out = table[iIndex];
        out += alpha * (table[iIndex + 1] - out);

        time += rate;
        lastFrame[0] = out;
        return out;
    }

    /** Fills one channel of the frames with the sine. */
    StkFrames& tick (StkFrames& frames, unsigned int channel = 0) override;

    /** Keeps the frequency: rate = oldRate x rate / newRate. */
    void sampleRateChanged (double newRate, double oldRate) override;

    /** The shared table: 2049 frames, entry i = sin (i x 6.28318530717958 / 2048). */
    static const StkFrames& getTable();

private:
    double time = 0.0;
    double rate = 1.0;
    double phaseOffset = 0.0;
    unsigned int iIndex = 0;
    double alpha = 0.0;
    const StkFrames& table;
};
}
