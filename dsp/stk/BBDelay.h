#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "DelayL.h"
#include "Iir.h"
#include "SineWave.h"
#include "MSmoother.h"
#include "OnePoleHP.h"
#include "OnePoleLP.h"

namespace stk
{
/**
    One channel of an analogue bucket-brigade echo, processed sample by sample.

    The input is compressed by a compander (divided by its own 8.2 ms envelope), band-limited
    by a fixed 7th-order anti-aliasing filter, blended with a soft saturation of itself, delayed
    in a long linearly interpolating delay line, band-limited again by fixed 5th- and 2nd-order
    reconstruction filters, expanded by the compander's second half (multiplied by its own
    envelope), high-passed at 50 Hz and fed back into the compressor. The fixed filters hold their
    44.1 kHz coefficients at every rate (the echo is band-limited to about 2.5 kHz there).

    The delay time glides (a very slow one-pole, then a 2 Hz low-pass) and can be swung by a sine
    LFO of up to +/-70 % of the delay. Delay times are limited to 1 ms ... maximumTime; the delay
    in samples never falls below 1.

    Every setting glides toward its value, except the first value given after construction,
    which is where the glide starts: the echo never sweeps in from a placeholder delay, drive or
    feedback when it first runs.

    Threads: the setters may be called from any thread while the audio thread ticks (relaxed
    atomics picked up at the next sample). The constructor, reset(), prepare() and
    setSmootherSnapScale() allocate or touch the running state: preparation only. tick() never
    allocates; the caller flushes denormals around its block (the tape echo does).
*/
class BBDelay
{
public:
    /** Echo lines built with a maximum time hold maximumTime seconds of doubles at the prepared
        rate (18 s: about 6.35 MB at 44.1 kHz, 27.6 MB at 192 kHz). */
    static constexpr float defaultMaximumTime = 18.0f;

    /** Binds every part to the context and resets. maximumSeconds (at least 1 ms) limits the
        delay time and sizes the delay line. */
    explicit BBDelay (StkContext& context, float maximumSeconds = defaultMaximumTime);
    virtual ~BBDelay() = default;

    /** Back to the construction state: settings (mix 0.5, stored feedback 0.2, drive 1, no
        modulation, 1 Hz LFO, delay time = maximum), silence everywhere, and the next first
        values snap again. May allocate (the delay line is sized for the last prepared rate). */
    void reset();

    /** Takes the rate from the process spec and sizes the delay line for maximumTime; clears the stored
        audio (so a new preparation never replays an old echo), computes the one-pole poles
        from the context's rate and starts every glide at its setting. May allocate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Delay time in seconds, limited to 0.001 ... maximumTime when used (non-finite values are
        ignored). */
    void setDelayTime (double seconds) noexcept;
    /** Wet proportion of the output, 0 ... 1 (the tape echo uses 1: echo only). */
    void setMix (double wetProportion) noexcept;
    /** Loop gain control 0 ... 1 (clamped; stored as a quarter, so 1 gives a loop factor of
        0.625 before the compander). Loud echoes keep decaying up to about 0.7 (the processor's
        maximum); above that the compander lets a loud loop grow until a fixed limit on the
        loop signal holds it. */
    void setFeedback (double amount) noexcept;
    /** Blend of the saturated signal into the delay, 0 ... 1 (clamped). */
    void setDrive (double amount) noexcept;
    /** Depth of the delay modulation, at most 1 (1 swings the delay by +/-70 %). */
    void setModDepth (float depth) noexcept;
    /** Rate of the delay modulation in Hz (non-finite values are ignored). */
    void setLfoFrequency (float hz) noexcept;

    /** Snap distance of the four setting glides, in units of 1e-6 (see MSmoother::snapScale).
        Preparation only. */
    void setSmootherSnapScale (double scale) noexcept;

    /** One sample through the echo. */
    double tick (double x) noexcept;

    double getDelayTime() const noexcept { return delayTime.load (std::memory_order_relaxed); }
    double getMix() const noexcept { return mix.load (std::memory_order_relaxed); }
    /** The stored feedback (a quarter of the amount set). */
    double getFeedback() const noexcept { return feedback.load (std::memory_order_relaxed); }
    double getDrive() const noexcept { return drive.load (std::memory_order_relaxed); }
    float getMaximumTime() const noexcept { return maxTime; }
    /** The delay in samples the last tick used. */
    double getCurrentDelaySamples() const noexcept { return delayLine.getDelay(); }

    /** Full modulation depth swings the delay by this fraction of itself. */
    static constexpr double modulationSwing = 0.7;
    /** The compander's fixed envelope time constant in seconds. */
    static constexpr double envelopeTimeConstant = 0.0082;
    /** Glide speed of the settings (about 0.23 s at any rate). */
    static constexpr double glideSpeed = 0.0001;

private:
    enum PendingBits : std::uint32_t {
        snapDelay = 1u << 0,
        snapFeedback = 1u << 1,
        snapDrive = 1u << 2,
        snapDepth = 1u << 3,
        newLfoRate = 1u << 4
    };

    /** A direct-form IIR filter of fixed size, its coefficients and histories held inline: the
        operations of stk::Iir::tick in the same order, without its size checks and indirections
        (the echo runs five of them per sample). Everything is stored oldest first (element k
        holds stk::Iir's element N - 1 - k), so the sums run forwards through memory. */
    template <std::size_t NB, std::size_t NA>
    struct FixedIir
    {
        static_assert (NB >= 1 && NA >= 1);

        std::array<double, NB> b {};
        std::array<double, NA> a {};
        std::array<double, NB> in {};
        std::array<double, NA> out {};

        /** Copies the coefficients, normalised by a[0] as stk::Iir does; the histories stay. */
        void setCoefficients (const double* numerator, const double* denominator) noexcept
        {
            std::reverse_copy (numerator, numerator + NB, b.begin());
            std::reverse_copy (denominator, denominator + NA, a.begin());
            const double a0 = a[NA - 1];
            if (a0 != 1.0)
            {
                for (auto& value : b)
                    value /= a0;
                for (std::size_t k = 0; k + 1 < NA; ++k)
                    a[k] /= a0;
            }
        }

        void clear() noexcept
        {
            in.fill (0.0);
            out.fill (0.0);
        }

        double tick (double input) noexcept
        {
            in[NB - 1] = input;
            double y = 0.0;
            for (std::size_t k = 0; k + 1 < NB; ++k)
            {
                y += b[k] * in[k];
                in[k] = in[k + 1];
            }
            y += b[NB - 1] * in[NB - 1];
            for (std::size_t k = 0; k + 2 < NA; ++k)
            {
                y += -a[k] * out[k];
                out[k] = out[k + 1];
            }
            if constexpr (NA > 1)
            {
                y += -a[NA - 2] * out[NA - 2];
                out[NA - 2] = y;
            }
            out[NA - 1] = y;
            return y;
        }
    };

    /** Marks the first value of a setting, so that the audio thread starts its glide there. */
    void noteFirstValue (std::uint32_t bit) noexcept;
    void applyPending (std::uint32_t bits) noexcept;
    double limitedTime (double seconds) const noexcept { return juce::jlimit ((double) minTime, (double) maxTime, seconds); }
    void setFixedCoefficients();
    void clearAudio() noexcept;

    StkContext& context;

    float minTime = 0.001f;
    float maxTime = defaultMaximumTime;
    double sampleRate = 44100.0;
    std::atomic<double> delayTime { 0.0 };
    std::atomic<double> mix { 0.5 };
    std::atomic<double> feedback { 0.2 };
    double maxDelaySamples = 0.0;

    DelayL delayLine;
    // The fixed anti-aliasing (7th order) and reconstruction (5th and 2nd order) filters and the
    // compander's two one-pole envelopes.
    FixedIir<8, 8> antiAlias;
    FixedIir<6, 6> reconstruction1;
    FixedIir<3, 3> reconstruction2;
    FixedIir<2, 2> envelopeIn, envelopeOut;
    SineWave lfo;
    OnePoleHP highPass;
    OnePoleLP delayLowPass;

    std::atomic<double> lfoFrequency { 1.0 };
    std::atomic<double> modDepth { 0.0 };
    std::atomic<double> drive { 1.0 };

    MSmoother depthGlide, driveGlide, feedbackGlide, delayGlide;

    double compressed = 0.0;
    double feedbackSignal = 0.0;
    // The delay last placed on the line (NaN: place the next one whatever it is).
    double delayInUse = 0.0;

    // Settings that have been given a value since the last reset, and work for the audio thread.
    std::atomic<std::uint32_t> settingsGiven { 0 };
    std::atomic<std::uint32_t> pending { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BBDelay)
};
}
