#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

#include "DryWetStage.h"
#include "GainRamp.h"
#include "K_652.h"
#include "MClipper.h"
#include "MSmoother.h"
#include "stk/BBDelay.h"
#include "stk/DelayL.h"
#include "stk/StkContext.h"

/**
    The stereo tape echo.

    The echo path of each channel: input gain, a short glided offset delay (1 sample ... 1 s),
    a bucket-brigade echo line (stk::BBDelay), a second-order Butterworth low-pass and high-pass
    whose cut-offs glide (10 % of the remaining distance per block at 44.1 kHz, starting from
    100 Hz after every preparation; below 1 Hz acts as 1 Hz, above 0.45 x rate as 0.45 x rate;
    within each block the coefficients move sample by sample from the last block's set to this
    block's, so a moving cut-off does not step at block boundaries),
    the cubic saturator, output gain and a clipper at -3 dB with a 3 dB soft knee. A dry/wet stage
    then blends the echo path with the input by the wet blend, which glides linearly over 10 ms.

    Channels 0 and 1 are processed; further channels are left untouched. A mono block runs only
    the left offset delay and the left echo line.

    The first offset delay times given after construction are where the offset delays start;
    later changes glide there (about 23 ms). The echo lines behave the same way for their own
    settings (see stk::BBDelay).

    Memory: each echo line holds maximumEchoSeconds of doubles at the prepared rate and each
    offset delay maximumOffsetSeconds; with the defaults (18 s, 1 s) an instance holds about
    13.4 MB at 44.1 kHz and 58.4 MB at 192 kHz, so owners size both for what their settings reach.

    Threads: every setter may be called from any thread while the audio thread processes; the
    values are atomics that the audio thread takes at its next block (or sample, inside the echo
    lines). process() and advanceBlend() run on the audio thread and never allocate for blocks
    within the prepared size. prepare() and setSmootherSnapScale() belong in preparation.
*/
class K_614
{
public:
    /** Builds every part with the owner's context. maximumEchoSeconds bounds the echo lines'
        delay time and maximumOffsetSeconds the offset delays' (and so their memory). */
    explicit K_614 (StkContext& context, float maximumEchoSeconds = stk::BBDelay::defaultMaximumTime,
                    double maximumOffsetSeconds = defaultMaxOffsetSeconds);

    /** Prepares the echo lines, filters, dry/wet stage, offset delays and clipper: the blend is
        1 (fully wet) without a ramp, both cut-off glides restart at 100 Hz, stored audio is
        cleared. The settings given so far are kept. May allocate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Processes one block in place. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** Moves the blend numSamples steps along its ramp (to its target when that many or fewer
        steps are left). The owner calls it before each block, so process() uses the blend of the
        end of the block. Audio thread. */
    void advanceBlend (int numSamples) noexcept;

    /** Wet blend target 0 ... 1; the blend glides there linearly over floor (rate x 0.01)
        steps (440 at 44.1 kHz). */
    void setBlend (float target) noexcept;

    /** Offset delays in seconds, limited to 1 sample ... the maximum offset time. */
    void setDelayTimes (float leftSeconds, float rightSeconds) noexcept;
    /** Echo delay times in seconds (see stk::BBDelay::setDelayTime). */
    void setEchoDelayTimes (float leftSeconds, float rightSeconds) noexcept;
    /** Feedback amount 0 ... 1 on both echo lines. */
    void setFeedback (float amount) noexcept;
    /** Saturation blend of both echo lines, 0 ... 1. */
    void setEchoDrive (float amount) noexcept;
    /** Delay modulation rate of both echo lines, Hz. */
    void setModulationRate (float hz) noexcept;
    /** Delay modulation depth of both echo lines, at most 1. */
    void setModulationDepth (float depth) noexcept;
    /** Cut-offs in Hz; the glides reach them over the following blocks. */
    void setLowPassCutoff (float hz) noexcept;
    void setHighPassCutoff (float hz) noexcept;
    /** Gains (linear factors) before the offset delays and after the saturator; each change
        ramps over one block. */
    void setInputGain (float gain) noexcept;
    void setOutputGain (float gain) noexcept;
    /** Drive of the echo path's saturator (takes effect at once). */
    void setSaturatorDrive (float drive) noexcept;
    /** Blends with the sin3dB rule instead of the linear one. */
    void useSin3dBMixing() noexcept;
    /** The next block mixes at the blend target and rule at once instead of gliding there (the
        blend at the next advanceBlend(), the dry/wet stage at the next process()): for an echo
        that starts, after preparation or after it did not run. */
    void settleMix() noexcept;
    /** Snap distance of the echo lines' setting glides (units of 1e-6). Preparation only. */
    void setSmootherSnapScale (double scale) noexcept;

    /** Lets process() leave blocks as they are while the echo rests (see isResting()): a dry
        echo's output is its input, so its work changes nothing. The echo path stands still
        meanwhile and a later blend above 0 resumes it from there, so only an owner whose blend
        stays at 0 after its first glide (the processor's fixed echo) allows it. */
    void setRestsWhenDry (bool shouldRest) noexcept { restsWhenDry = shouldRest; }
    /** True when resting is allowed, the blend is 0 with no glide left, the dry/wet stage's gains
        have settled on the dry block and no setting waits: process() then returns at once. */
    bool isResting() const noexcept;

    /** Inspection, for the audio thread and tests. */
    double getBlend() const noexcept { return blend.getCurrentValue(); }
    double getBlendTarget() const noexcept { return blend.getTargetValue(); }
    int getBlendRampLength() const noexcept { return blendRampLength; }
    /** The glided cut-offs before the 1 Hz ... 0.45 x rate limits. */
    double getLowPassCutoffInUse() const noexcept { return lowPassGlide.getCurrentValue(); }
    double getHighPassCutoffInUse() const noexcept { return highPassGlide.getCurrentValue(); }
    /** The coefficients the filters reach at the end of the current block. */
    const juce::dsp::IIR::Coefficients<double>& getLowPassCoefficients() const noexcept { return lowPass.coefficients; }
    const juce::dsp::IIR::Coefficients<double>& getHighPassCoefficients() const noexcept { return highPass.coefficients; }
    /** Offset delay of channel 0 or 1 in samples, as in use and as targeted. */
    double getOffsetDelay (int channel) const noexcept { return offsetDelay (channel).getDelay(); }
    double getOffsetDelayTarget (int channel) const noexcept { return offsetDelay (channel).getDelayTarget(); }
    const stk::BBDelay& getEchoLine (int channel) const noexcept { return channel == 1 ? rightEchoLine : leftEchoLine; }

    /** Fraction of the rate the cut-offs may reach. */
    static constexpr double maxCutoffFraction = 0.45;
    /** Lowest cut-off used, Hz. */
    static constexpr double minCutoffHz = 1.0;
    /** Where both cut-off glides start after a preparation, Hz. */
    static constexpr double cutoffStartHz = 100.0;
    /** Speed of the cut-off glides (one step per block). */
    static constexpr double cutoffGlideSpeed = 0.1;
    /** Length of the blend ramp (0.01 s, as stored in single precision). */
    static constexpr double blendRampSeconds = (double) 0.01f;
    /** The offset delays reach at most this many seconds unless the owner gives a limit. */
    static constexpr double defaultMaxOffsetSeconds = 1.0;
    double getMaximumOffsetSeconds() const noexcept { return maxOffsetSeconds; }
    /** Clipper settings of the echo path. */
    static constexpr double clipCeilingDb = -3.0;
    static constexpr double clipKneeDb = 3.0;

private:
    /** A second-order section per channel (transposed direct form II, as juce::dsp::IIR::Filter)
        whose coefficients ramp linearly across each block from the previous block's set to the
        current one. With equal sets it computes exactly what juce::dsp::IIR::Filter does. */
    struct RampedBiquad
    {
        juce::dsp::IIR::Coefficients<double> coefficients { 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 };

        /** Clears the state; the next block starts at its own coefficients, without a ramp. */
        void reset() noexcept;
        void process (juce::AudioBuffer<double>& buffer, int numChannels, int numSamples) noexcept;

    private:
        void processStereo (double* left, double* right, int numSamples, bool still,
                            const std::array<double, 5>& next, const std::array<double, 5>& step) noexcept;

        std::array<double, 5> previous {}; // b0 b1 b2 a1 a2 of the last block
        bool fresh = true;
        double state[2][2] {};
    };

    enum PendingBits : std::uint32_t {
        newOffsets = 1u << 0,
        jumpOffsets = 1u << 1,
        newBlend = 1u << 2,
        sin3dBRule = 1u << 3,
        settleMixing = 1u << 4
    };

    const stk::DelayL& offsetDelay (int channel) const noexcept { return channel == 1 ? rightOffsetDelay : leftOffsetDelay; }
    void applyOffsets (bool jump);
    void updateFilters() noexcept;

    stk::BBDelay leftEchoLine;
    stk::BBDelay rightEchoLine;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    stk::DelayL leftOffsetDelay;
    stk::DelayL rightOffsetDelay;
    std::atomic<double> lowPassCutoff { 10000.0 };
    std::atomic<double> highPassCutoff { 10.0 };
    MSmoother lowPassGlide;
    MSmoother highPassGlide;
    RampedBiquad lowPass;
    RampedBiquad highPass;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> blend;
    std::unique_ptr<GainRamp> inputGain;
    std::unique_ptr<GainRamp> outputGain;
    std::unique_ptr<K_652> saturator;
    std::unique_ptr<DryWetStage> dryWet;
    std::unique_ptr<MClipper> clipper;

    // The cut-offs (after their limits) the filters' coefficients were last made for; NaN: none yet.
    double lowPassCutoffMade = std::numeric_limits<double>::quiet_NaN();
    double highPassCutoffMade = std::numeric_limits<double>::quiet_NaN();
    double maxOffsetSeconds = defaultMaxOffsetSeconds;
    int activeChannels = 0;
    int blendRampLength = 0;
    bool restsWhenDry = false;
    std::atomic<float> offsetSeconds[2] { { 0.0f }, { 0.0f } };
    std::atomic<float> blendTarget { 1.0f };
    std::atomic<bool> offsetsGiven { false };
    std::atomic<std::uint32_t> pending { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (K_614)
};
