// The modulated stereo biquad: responses measured with sines, caps and floors, channels, bypass.
#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <cstring>
#include <string>
#include <vector>
#include <thread>

#include "MSmoother.h"
#include "ModBiquad.h"
#include "SmoothedBiquad.h"
#include "TestSignals.h"

using namespace testsignals;

namespace
{
    // A corner filter with Q 1 / root2 has a gain of exactly Q at its corner, which is 20 log10
    // (0.7071) = -3.0103 dB, the value expected in the corner checks below.
    constexpr double root2 = 1.4142135623730951;

    // The fields are sample rate, largest block and channel count, so the filters here are
    // prepared for stereo blocks of 512.
    juce::dsp::ProcessSpec specAt (double rate) { return { rate, 512, 2 }; }

    /** |H| in dB of normalised targets (b0, b1, b2, a1, a2) at a frequency. */
    double designDb (const SmoothedBiquad& f, double hz, double rate)
    {
        // The targets are already divided by a0, so the denominator below starts with a plain 1.0
        // and the feedback terms sit at indices 3 and 4.
        const double* t = f.getTargets();
        // z1 is a delay of one sample seen at this frequency: a unit phasor turned back by 2 pi hz
        // / rate radians.
        const auto z1 = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / rate);
        const auto z2 = z1 * z1;
        return toDb (std::abs ((t[0] + t[1] * z1 + t[2] * z2) / (1.0 + t[3] * z1 + t[4] * z2)));
    }

    /** Gain of the left channel in dB, measured with a sine once the coefficients have settled
        (the last second of four, so every whole-hertz probe fills the window with whole cycles). */
    double measuredDb (ModBiquad& filter, double hz, double rate)
    {
        // Preparing here lets the filter start on its current settings instead of gliding from
        // earlier ones, so a caller may change settings and measure again. It also means that a
        // measurement discards the running state.
        filter.prepare (specAt (rate));
        return gainDbAt (
            hz, rate, [&] (auto& b) { filter.process (b); }, 4.0, 512, 2);
    }

    // The make functions return b0, b1, b2, a0, a1, a2. Dividing by k[3] and leaving it out gives
    // the order in which SmoothedBiquad holds its targets.
    std::array<double, 5> normalised (const ModBiquad::Coefficients& k)
    {
        return { k[0] / k[3], k[1] / k[3], k[2] / k[3], k[4] / k[3], k[5] / k[3] };
    }

    // Targets can be read as soon as prepare() has run; no audio is needed. The tolerance grows
    // with the value: it is about 1e-12 near zero and 3e-12 for a coefficient of 2.
    void expectTargets (const ModBiquad& filter, int channel, const ModBiquad::Coefficients& k)
    {
        const auto expected = normalised (k);
        const auto& f = filter.getFilter (channel);
        // A filter that is still first order holds three targets, so this must stop the helper
        // before the loop reads five. ASSERT leaves just this helper; the calling test carries on.
        ASSERT_EQ (f.getNumTargets(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (f.getTargets()[i], expected[(size_t) i], 1e-12 * (1.0 + std::abs (expected[(size_t) i]))) << i;
    }
}

TEST (ModBiquad, MeasuredResponsesHitTheirDesignPoints)
{
    // The sine is measured at probe, which may lie far from the design frequency to check the flat
    // part of a response. Gain is linear, expectedDb is not.
    struct Case
    {
        int type;
        double frequency, q, gain, probe, expectedDb;
        const char* what;
    };

    // The gains convert as 20 log10 (gain): 2 gives 6.0206 dB, 0.5 gives -6.0206 and 0.25 gives
    // -12.0412. Shelves are probed well away from their corner, because near it the gain is still
    // between the two levels.
    const Case cases[] = {
        { ModBiquad::peak, 1000.0, 1.0, 2.0, 1000.0, 6.0206, "peak +6.02 dB at its centre" },
        { ModBiquad::peak, 1000.0, 1.0, 0.5, 1000.0, -6.0206, "peak cut at its centre" },
        { ModBiquad::peak, 1000.0, 1.0, 2.0, 30.0, 0.0, "peak flat far below" },
        { ModBiquad::lowPass, 1000.0, 1.0 / root2, 1.0, 1000.0, -3.0103, "low-pass corner" },
        { ModBiquad::lowPass, 1000.0, 1.0 / root2, 1.0, 50.0, 0.0, "low-pass band" },
        { ModBiquad::highPass, 1000.0, 1.0 / root2, 1.0, 1000.0, -3.0103, "high-pass corner" },
        { ModBiquad::highPass, 1000.0, 1.0 / root2, 1.0, 15000.0, 0.0, "high-pass band" },
        { ModBiquad::bandPass, 2000.0, 2.0, 1.0, 2000.0, 0.0, "band-pass centre" },
        { ModBiquad::lowShelf, 200.0, 0.707, 2.0, 10.0, 6.0206, "low shelf in its band" },
        { ModBiquad::lowShelf, 200.0, 0.707, 2.0, 15000.0, 0.0, "low shelf above" },
        { ModBiquad::highShelf, 4000.0, 0.707, 0.25, 20000.0, -12.0412, "high shelf in its band" },
        { ModBiquad::highShelf, 4000.0, 0.707, 0.25, 40.0, 0.0, "high shelf below" },
    };

    // The expected values do not depend on the rate, so a design that mishandles the rate fails at
    // one of the two.
    for (double rate : { 48000.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            ModBiquad filter (c.type);
            filter.setFrequency ((float) c.frequency, (float) c.frequency);
            filter.setQ (c.q, c.q);
            filter.setGain (c.gain, c.gain);
            const double measured = measuredDb (filter, c.probe, rate);
            // The first check compares with a number worked out by hand and catches a wrong
            // design. The second compares the audio with the filter's own targets and catches a
            // processing loop that does not realise them; it can be tighter, as no approximation
            // of the ideal curve enters.
            EXPECT_NEAR (measured, c.expectedDb, 0.03) << c.what << " at " << rate;
            EXPECT_NEAR (measured, designDb (filter.getFilter (0), c.probe, rate), 0.01) << c.what << " at " << rate;
        }
    }
}

// Left and right get different frequency, Q and gain, so swapped or shared channel settings would
// show up as a wrong response.
TEST (ModBiquad, ResponseFollowsTheDesignAcrossTheBand)
{
    // This filter processes no audio. It is prepared just to supply the targets from which the
    // theoretical response is computed.
    ModBiquad filter (ModBiquad::peak);
    filter.setFrequency (700.0f, 3000.0f);
    filter.setQ (0.5, 3.0);
    filter.setGain (4.0, 0.3);
    filter.prepare (specAt (44100.0));

    for (double hz : { 60.0, 350.0, 700.0, 1500.0, 3000.0, 9000.0 })
    {
        for (int channel : { 0, 1 })
        {
            // A new filter for each probe and channel keeps the ringing of the previous sine out
            // of the measurement.
            ModBiquad fresh (ModBiquad::peak);
            fresh.setFrequency (700.0f, 3000.0f);
            fresh.setQ (0.5, 3.0);
            fresh.setGain (4.0, 0.3);
            fresh.prepare (specAt (44100.0));
            // One second is rendered and its second half measured. The probes are even whole
            // numbers of hertz, so 22050 samples hold whole cycles: 30 at 60 Hz, 175 at 350 Hz.
            const int n = 44100;
            auto b = sine (hz, 44100.0, n, 2, 0.1);
            // 333 does not divide 44100, so the run ends with a short block of 144 samples and
            // also covers uneven block lengths.
            processInBlocks (b, 333, [&] (auto& block) { fresh.process (block); });
            // The sine has amplitude 0.1, so dividing by it turns the measured amplitude into a
            // gain.
            const double measured = toDb (amplitudeAt (b, channel, hz, 44100.0, n / 2, n / 2) / 0.1);
            EXPECT_NEAR (measured, designDb (filter.getFilter (channel), hz, 44100.0), 0.01) << hz << " ch " << channel;
        }
    }
}

TEST (ModBiquad, FrequenciesAreCappedNearNyquist)
{
    ModBiquad filter (ModBiquad::lowPass);
    // 30 kHz lies above the Nyquist frequency of 22050 Hz. The design is held at 0.476 times the
    // rate, here 0.476 * 44100 = 20991.6 Hz.
    filter.setFrequency (30000.0f, 30000.0f);
    filter.setQ (1.0 / root2, 1.0 / root2);
    filter.prepare (specAt (44100.0));
    EXPECT_FLOAT_EQ ((float) filter.getDesign (0).frequency, 20991.6f);
    // The casts reproduce the rounding to float that the settings go through. A double taken
    // straight from the formula would differ by far more than the 1e-12 that expectTargets allows.
    expectTargets (filter, 0, ModBiquad::makeLowPass (44100.0, (double) (float) (0.476 * 44100.0), (double) (float) (1.0 / root2)));
    EXPECT_TRUE (std::isfinite (measuredDb (filter, 20000.0, 44100.0)));

    // A fixed filter frequency stays below Nyquist at every rate.
    for (double rate : { 22050.0, 32000.0 })
    {
        // The cap is worked out again from the requested 30 kHz at each rate. Going from 22050 to
        // 32000 raises it from 10495.8 to 15232 Hz, which would fail if the capped value had
        // replaced the setting.
        filter.prepare (specAt (rate));
        EXPECT_FLOAT_EQ ((float) filter.getDesign (1).frequency, (float) (0.476 * rate));
        // The probe is rounded down to a whole hertz so that the window holds whole cycles. At
        // 22050 it sits at 10495 Hz, 0.8 Hz below the corner, hence the slightly wider tolerance.
        EXPECT_NEAR (measuredDb (filter, std::floor (0.476 * rate), rate), -3.0103, 0.05) << rate;
    }
}

// The lower limit applies to the design, not to the setter: 1 Hz is accepted as a setting, and
// peaks and shelves are then computed as if it were 2 Hz.
TEST (ModBiquad, PeaksAndShelvesAreComputedAtTwoHertzOrAbove)
{
    for (int type : { (int) ModBiquad::peak, (int) ModBiquad::lowShelf, (int) ModBiquad::highShelf })
    {
        ModBiquad filter (type);
        filter.setFrequency (1.0f, 1.0f);
        filter.setGain (2.0, 2.0);
        filter.prepare (specAt (48000.0));
        // No Q is set, so the default 0.707f is expected. The float suffix matters, because 0.707
        // as a double differs in about the eighth digit and would miss the tolerance.
        const auto expected = type == ModBiquad::peak ? ModBiquad::makePeakFilter (48000.0, 2.0, 0.707f, 2.0)
            : type == ModBiquad::lowShelf             ? ModBiquad::makeLowShelf (48000.0, 2.0, 0.707f, 2.0)
                                                      : ModBiquad::makeHighShelf (48000.0, 2.0, 0.707f, 2.0);
        expectTargets (filter, 0, expected);
    }

    // The low-pass has no such floor and is designed at the requested 1 Hz.
    ModBiquad lowPass (ModBiquad::lowPass);
    lowPass.setFrequency (1.0f, 1.0f);
    lowPass.prepare (specAt (48000.0));
    expectTargets (lowPass, 0, ModBiquad::makeLowPass (48000.0, 1.0, 0.707f));
}

// Gain is left at its default of 1. Numerator and denominator must then be the same polynomial, so
// after normalising b0 is 1, b1 equals a1 and b2 equals a2, and the filter passes its input.
TEST (ModBiquad, UnityGainShapesAreFlat)
{
    for (int type : { (int) ModBiquad::peak, (int) ModBiquad::lowShelf, (int) ModBiquad::highShelf })
    {
        ModBiquad filter (type);
        filter.setFrequency (1000.0f, 1000.0f);
        filter.prepare (specAt (48000.0));
        const double* t = filter.getFilter (0).getTargets();
        EXPECT_NEAR (t[1], t[3], 1e-12) << type;
        EXPECT_NEAR (t[2], t[4], 1e-12) << type;
        EXPECT_NEAR (t[0], 1.0, 1e-12) << type;
    }
}

TEST (ModBiquad, BaseSettersCorrectTheirArguments)
{
    ModBiquad filter (ModBiquad::peak);
    // A frequency of 0 is not kept: both channels end up at 5 Hz.
    filter.setFrequency (0.0f, 0.0f);
    EXPECT_EQ (filter.getFrequency (0), 5.0f);
    EXPECT_EQ (filter.getFrequency (1), 5.0f);

    // A negative right value means "same as left", so the right channel reads 200.
    filter.setFrequency (200.0f, -1.0f);
    EXPECT_EQ (filter.getFrequency (1), 200.0f);
    EXPECT_EQ (filter.getFrequency (7), 200.0f); // any other number reads the left channel

    // The same rule holds for Q and gain: a right Q of 0 takes the left 2.0, and a right gain of
    // -1 takes the left 3.0.
    filter.setQ (2.0, 0.0);
    filter.setGain (3.0, -1.0);
    EXPECT_EQ (filter.getQ (1), 2.0f);
    EXPECT_EQ (filter.getGain (1), 3.0f);

    // Offsets are relative to the base and show up just in the design: 200 * (1 + 0.1) = 220 on
    // the left, 200 * (1 + 0) on the right.
    filter.setFrequencyOffsets (0.1f, 0.0f);
    EXPECT_FLOAT_EQ ((float) filter.getDesign (0).frequency, 220.0f);
    EXPECT_FLOAT_EQ ((float) filter.getDesign (1).frequency, 200.0f);
    EXPECT_EQ (filter.getFrequency (0), 200.0f); // the base stays

    // Worked out the same way: Q is 2 * (1 - 0.5) = 1 on the left and 2 * (1 + 0.5) = 3 on the
    // right, and the left gain is 3 * (1 + 1) = 6.
    filter.setQOffsets (-0.5f, 0.5f);
    filter.setGainOffsets (1.0f, 0.0f);
    EXPECT_FLOAT_EQ ((float) filter.getDesign (0).q, 1.0f);
    EXPECT_FLOAT_EQ ((float) filter.getDesign (1).q, 3.0f);
    EXPECT_FLOAT_EQ ((float) filter.getDesign (0).gain, 6.0f);
}

TEST (ModBiquad, DegenerateSettingsStayFinite)
{
    // Frequency is varied through its offset and not its base, because the base setter would turn
    // 0 into 5 Hz. An offset of -1 moves 1000 Hz to 1000 * (1 - 1) = 0, and -3 moves it to -2000.
    struct Case
    {
        int type;
        float frequencyOffset, qBase, gainBase;
        const char* what;
    };

    const Case cases[] = {
        { ModBiquad::peak, 0.0f, 0.707f, 0.0f, "peak with gain 0" },
        { ModBiquad::peak, 0.0f, 0.707f, -2.0f, "peak with a negative gain" },
        { ModBiquad::lowShelf, 0.0f, 0.707f, 0.0f, "low shelf with gain 0" },
        { ModBiquad::highShelf, 0.0f, 0.707f, -1.0f, "high shelf with a negative gain" },
        { ModBiquad::lowPass, -1.0f, 0.707f, 1.0f, "low-pass moved to 0 Hz" },
        { ModBiquad::highPass, -3.0f, 0.707f, 1.0f, "high-pass moved below 0 Hz" },
        { ModBiquad::bandPass, -1.0f, 0.707f, 1.0f, "band-pass moved to 0 Hz" },
        { ModBiquad::lowPass, 0.0f, 0.0f, 1.0f, "low-pass with Q 0" },
        { ModBiquad::bandPass, 0.0f, -1.0f, 1.0f, "band-pass with a negative Q" },
        { ModBiquad::peak, 0.0f, 0.0f, 2.0f, "peak with Q 0" },
    };

    for (const auto& c : cases)
    {
        ModBiquad filter (c.type);
        filter.setFrequency (1000.0f, 1000.0f);
        filter.setQ (c.qBase, c.qBase);
        filter.setGain (c.gainBase, c.gainBase);
        filter.setFrequencyOffsets (c.frequencyOffset, c.frequencyOffset);
        filter.prepare (specAt (48000.0));

        auto b = noise (48000, 2, 0.5);
        processInBlocks (b, 512, [&] (auto& block) { filter.process (block); });
        EXPECT_TRUE (allFinite (b)) << c.what;
        // Finite output alone would not reveal a slowly growing filter. The bound is loose enough
        // for resonance and boost on noise of level 0.5 and still catches a runaway.
        EXPECT_LT (peak (b, 0), 1.0e3) << c.what;
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE (std::isfinite (filter.getFilter (0).getTargets()[i])) << c.what;
    }

    // A peak at gain 0 cuts deeply at its centre instead of producing NaN.
    ModBiquad cut (ModBiquad::peak);
    // Gain 0 would be minus infinity in dB, so the check asks for a cut deeper than 60 dB instead
    // of a fixed value.
    cut.setFrequency (1000.0f, 1000.0f);
    cut.setGain (0.0, 0.0);
    EXPECT_LT (measuredDb (cut, 1000.0, 48000.0), -60.0);
}

TEST (SmoothedBiquad, RefusesNonFiniteTargets)
{
    SmoothedBiquad f;
    // The arguments are b0, b1, b2, a0, a1, a2. With a0 = 2 the others are halved: 1, 2, 3, 4, 6
    // become 0.5, 1, 1.5, 2, 3.
    f.setCoefficients (1.0, 2.0, 3.0, 2.0, 4.0, 6.0);
    const double expected[] = { 0.5, 1.0, 1.5, 2.0, 3.0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (f.getTargets()[i], expected[i]);

    // Each of these calls would put a NaN or an infinity into the targets. A refused call must
    // leave the previous set whole, with no mix of old and new values. 1 / 1e-320 is about 1e320,
    // beyond the double limit of about 1.8e308.
    f.setCoefficients (std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0, 1.0, 0.0, 0.0);
    f.setCoefficients (1.0, std::numeric_limits<double>::infinity(), 0.0, 1.0, 0.0, 0.0);
    f.setCoefficients (1.0, 0.0, 0.0, 1e-320, 0.0, 0.0); // 1 / a0 overflows
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (f.getTargets()[i], expected[i]);

    // This call is not refused: it replaces the held targets with zeros, unlike the tiny a0 above,
    // which keeps them.
    f.setCoefficients (1.0, 1.0, 1.0, 0.0, 1.0, 1.0); // a0 exactly 0 gives silence
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (f.getTargets()[i], 0.0);
}

TEST (SmoothedBiquad, StartsAsAFirstOrderWireAndBecomesSecondOrder)
{
    SmoothedBiquad f;
    // The number of targets follows the order: three for a first-order section, five for a
    // second-order one.
    EXPECT_EQ (f.getNumTargets(), 3);
    EXPECT_EQ (f.getOrder(), 1);

    juce::dsp::ProcessSpec spec { 44100.0, 64, 1 };
    f.prepare (spec);
    double samples[4] = { 1.0, -2.0, 3.0, 0.5 };
    f.process (samples, 4);
    EXPECT_EQ (samples[0], 1.0);
    EXPECT_EQ (samples[3], 0.5);

    // Six arguments describe a second-order section, and the order is read after a block has run
    // with them. That block is one sample long, so the coefficients have made exactly one
    // smoothing step.
    f.setCoefficients (0.5, 0.0, 0.0, 1.0, 0.0, 0.0);
    f.process (samples, 1);
    EXPECT_EQ (f.getOrder(), 2);
    // b0 starts at the wire's 1.0 and heads for 0.5. One step covers about a thousandth of the
    // distance: 1 - 0.5 * 0.001 = 0.9995. The float product is kept as written so that the
    // rounding matches to the last digits.
    EXPECT_DOUBLE_EQ (f.getCoefficient (SmoothedBiquad::b0Role), 1.0 - 0.5 * (double) (0.001f * 44100.0f) / 44100.0);
}

TEST (ModBiquad, FreshFilterStartsOnItsResponseAndGlidesLaterChanges)
{
    ModBiquad filter (ModBiquad::peak);
    filter.setFrequency (1000.0f, 1000.0f);
    filter.setGain (4.0, 4.0);
    filter.prepare (specAt (44100.0));

    // The first block runs on the designed coefficients: the impulse starts with b0 / a0.
    const auto k = ModBiquad::makePeakFilter (44100.0, 1000.0, 0.707f, 4.0);
    // With empty state the first output of a biquad is its input times b0, so a unit impulse at
    // sample 0 exposes the coefficient in use on the very first sample.
    auto b = impulse (8, 2, 0, 1.0);
    filter.process (b);
    EXPECT_NEAR (b.getSample (0, 0), k[0] / k[3], 1e-12);

    // Settings given after preparation but before the first block count as its settings too.
    for (double gain : { 4.0, 0.25 })
    {
        // The gain is set after prepare() on purpose. Because no block has run since, the filter
        // must start on it and not glide from the previous gain.
        filter.prepare (specAt (44100.0));
        filter.setGain (gain, gain);
        // 0.02 s is just 882 samples. The filter's own ringing is still part of the measurement,
        // which is why the tolerance is 0.3 dB.
        const double early = gainDbAt (
            1000.0, 44100.0, [&] (auto& block) { filter.process (block); }, 0.02, 64);
        EXPECT_NEAR (early, 20.0 * std::log10 (gain), 0.3) << gain; // on its response within 20 ms
    }

    // A change once the filter runs still glides: +12 dB is not reached within 20 ms.
    filter.setGain (4.0, 4.0);
    // There is no prepare() before this measurement, so the glide starts from gain 0.25, or -12
    // dB, left by the last turn of the loop.
    const double gliding = gainDbAt (
        1000.0, 44100.0, [&] (auto& block) { filter.process (block); }, 0.02, 64);
    EXPECT_LT (gliding, 6.0);
    // measuredDb prepares the filter again, which ends the glide, so the full 20 log10 (4) =
    // 12.0412 dB is expected.
    EXPECT_NEAR (measuredDb (filter, 1000.0, 44100.0), 12.0412, 0.03);
}

TEST (ModBiquad, ChannelsBeyondTheSecondAndMonoBuffers)
{
    ModBiquad filter (ModBiquad::lowPass);
    filter.setFrequency (500.0f, 5000.0f);
    filter.prepare (specAt (48000.0));

    // Three channels go to a filter prepared for two. The third must come back bit for bit, as the
    // ASSERT_EQ loop checks.
    const auto in = noise (4096, 3, 0.5);
    auto b = in;
    processInBlocks (b, 256, [&] (auto& block) { filter.process (block); });
    // Without this check a filter that did nothing would pass the comparison of the third channel.
    EXPECT_GT (maxDifference (in, b), 0.01);
    for (int i = 0; i < in.getNumSamples(); ++i)
        ASSERT_EQ (b.getSample (2, i), in.getSample (2, i));
    // Different corners: the channels differ.
    EXPECT_GT (std::abs (rms (b, 0) - rms (b, 1)), 0.01);

    ModBiquad stereo (ModBiquad::lowPass), mono (ModBiquad::lowPass);
    // Two filters with equal settings, one fed a single channel and one several, must agree
    // exactly on the left. The mono path may therefore not depend on the right channel's different
    // corner.
    for (auto* f : { &stereo, &mono })
    {
        f->setFrequency (500.0f, 5000.0f);
        f->prepare (specAt (48000.0));
    }
    // The stereo copy takes over the three channels of the input, the mono buffer just channel 0,
    // so both filters see the same left samples.
    juce::AudioBuffer<double> monoBuffer (1, 4096), stereoBuffer (in);
    monoBuffer.copyFrom (0, 0, in, 0, 0, 4096);
    stereo.process (stereoBuffer);
    mono.process (monoBuffer);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (monoBuffer.getSample (0, i), stereoBuffer.getSample (0, i));
}

TEST (ModBiquad, BypassLeavesAudioAndCoefficientsWhereTheyAre)
{
    ModBiquad filter (ModBiquad::highShelf);
    filter.setFrequency (2000.0f, 2000.0f);
    filter.setGain (0.5, 0.5);
    filter.prepare (specAt (48000.0));

    // A short run puts the filter into its running state, so that bypass is tested on a filter
    // with state and not on a freshly prepared one.
    auto warmUp = noise (100, 2, 0.5);
    filter.process (warmUp);
    const double b0 = filter.getFilter (0).getCoefficient (SmoothedBiquad::b0Role);

    filter.setBypassed (true);
    EXPECT_TRUE (filter.isBypassed());
    // b is a copy of in, so an exact difference of 0 shows that the bypassed filter did not touch
    // a sample.
    const auto in = noise (2048, 2, 0.5, 3);
    auto b = in;
    filter.process (b);
    EXPECT_EQ (maxDifference (in, b), 0.0);
    EXPECT_EQ (filter.getFilter (0).getCoefficient (SmoothedBiquad::b0Role), b0);

    filter.setBypassed (false);
    // b still equals in at this point, so a difference now can come just from the filter working
    // again.
    filter.process (b);
    EXPECT_GT (maxDifference (in, b), 0.0);
}

TEST (ModBiquad, UnknownTypesStayPassThrough)
{
    // Construction with such a number must succeed, and frequency and gain must then have no
    // effect: the output is compared exactly, and even a filter of unity gain with rounding errors
    // would fail.
    for (int type : { 0, 2, 6, 9, -4 })
    {
        ModBiquad filter (type);
        filter.setFrequency (1000.0f, 1000.0f);
        filter.setGain (4.0, 4.0);
        filter.prepare (specAt (48000.0));
        const auto in = noise (4096, 2, 0.5);
        auto b = in;
        processInBlocks (b, 100, [&] (auto& block) { filter.process (block); });
        EXPECT_EQ (maxDifference (in, b), 0.0) << type;
    }
}

TEST (ModBiquad, SettingsFromAnotherThreadReachTheNextBlock)
{
    ModBiquad filter (ModBiquad::peak);
    filter.setFrequency (1000.0f, 1000.0f);
    filter.prepare (specAt (48000.0));

    std::atomic<bool> running { true };
    // The writer calls the setters while this thread is inside process(). Keep ASSERT macros out
    // of the stretch up to join(): an early return would destroy a joinable std::thread, which
    // terminates the program.
    std::thread writer ([&] {
        for (int i = 0; running; ++i)
        {
            // The left frequency sweeps from 200 to 5199 Hz, the gain runs from 0.5 to 6.5 and the
            // Q offset from 0 to 0.2, so blocks meet constantly changing designs.
            filter.setFrequency (200.0f + (float) (i % 5000), 300.0f);
            filter.setGain (0.5 + (i % 7), 2.0);
            filter.setQOffsets (0.1f * (float) (i % 3), 0.0f);
        }
    });

    auto b = noise (48000, 2, 0.5);
    processInBlocks (b, 64, [&] (auto& block) { filter.process (block); });
    // The flag must be cleared before join(), or the loop would not end. Joining before the final
    // settings also keeps the writer from overwriting them.
    running = false;
    writer.join();
    EXPECT_TRUE (allFinite (b));

    // Once settled, the last settings are the ones in use.
    filter.setFrequency (3000.0f, 3000.0f);
    filter.setGain (2.0, 2.0);
    filter.setQOffsets (0.0f, 0.0f);
    // The filter is not prepared again, so it has to glide from whatever the writer left. The 1.5
    // s give it time to settle, and the full 6.0206 dB at 3 kHz appears just if both frequency and
    // gain arrived.
    const double db = gainDbAt (
        3000.0, 48000.0, [&] (auto& block) { filter.process (block); }, 1.5);
    EXPECT_NEAR (db, 6.0206, 0.03);
}

// A filter whose coefficients have settled runs on constants; it must give exactly the samples the
// smoothed recurrence gives, through a retune and back to rest.
TEST (SmoothedBiquad, SettledCoefficientsGiveTheSameSamplesAsStepping)
{
    const juce::dsp::ProcessSpec spec { 48000.0, 512, 1 };
    SmoothedBiquad filter;
    filter.prepare (spec);

    // The reference: one MSmoother per coefficient stepped every sample, transposed direct form II.
    std::array<MSmoother, 5> smoothers;
    for (auto& s : smoothers)
    {
        s.prepare (spec);
        s.snapScale = 0.0;
        s.setCurrentValue (0.0);
    }
    // b0 at 1 and the other coefficients at 0 make y = x, the wire a new SmoothedBiquad starts as.
    // The reference must begin its first glide from the same point.
    smoothers[0].setCurrentValue (1.0);
    double s0 = 0.0, s1 = 0.0;

    juce::Random random (3);
    // The layout is b0, b1, b2, a0, a1, a2. a0 is 1 in both designs, so normalising adds no
    // rounding that could upset the exact comparison.
    const double designs[][6] = { { 0.2, 0.4, 0.2, 1.0, -0.6, 0.3 }, { 1.1, -1.7, 0.7, 1.0, -1.75, 0.78 } };
    std::array<double, 5> targets {};
    std::vector<double> in (512), out (512);

    for (int block = 0; block < 400; ++block)
    {
        // Retunes fall on blocks 0, 150 and 300 and use the designs in the order 0, 1, 0. Between
        // them lie 150 * 512 = 76800 samples, 1.6 s for the glide to end and the resting path to
        // run. Block 0 also fills the targets, which start as zeros.
        if (block % 150 == 0)
        {
            const auto& d = designs[(block / 150) % 2];
            filter.setCoefficients (d[0], d[1], d[2], d[3], d[4], d[5]);
            targets = { d[0] / d[3], d[1] / d[3], d[2] / d[3], d[4] / d[3], d[5] / d[3] };
        }
        for (auto& x : in)
            x = 2.0 * random.nextDouble() - 1.0;

        // This form writes to a separate buffer, and the input must stay intact because the
        // reference reads it afterwards. The targets passed in are the same five the reference
        // smoothers head for.
        filter.process (in.data(), out.data(), (int) in.size(), targets.data());

        for (size_t i = 0; i < in.size(); ++i)
        {
            // The smoothers step before the sample is computed, so even the first sample after a
            // retune uses coefficients that have moved one step.
            const double b0 = smoothers[0].process (targets[0]), b1 = smoothers[1].process (targets[1]),
                         b2 = smoothers[2].process (targets[2]), a1 = smoothers[3].process (targets[3]),
                         a2 = smoothers[4].process (targets[4]);
            const double y = b0 * in[i] + s0;
            // s0 needs the old s1, so it has to be updated first. Keep the order of the operations
            // as well: the comparison is exact, and regrouping the sums would change the last
            // bits.
            s0 = b1 * in[i] - a1 * y + s1;
            s1 = b2 * in[i] - a2 * y;
            ASSERT_EQ (out[i], y) << "block " << block << " sample " << i;
        }

        // Land together, as the filter does, and flush its tiny state.
        bool landed = true;
        // One coefficient still on its way keeps the other four gliding too. The check runs once
        // per block, after its last sample, so the landing falls on a block boundary.
        for (auto& s : smoothers)
            landed = landed && std::abs (s.getTargetValue() - s.getCurrentValue()) < MSmoother::minSpeed;
        if (landed)
            for (auto& s : smoothers)
                s.setCurrentValue (s.getTargetValue());
        // Flushing happens between blocks and not per sample. The threshold is the float 1.0e-8f
        // widened to double, which is not quite the double 1.0e-8.
        s0 = std::abs (s0) > (double) 1.0e-8f ? s0 : 0.0;
        s1 = std::abs (s1) > (double) 1.0e-8f ? s1 : 0.0;
    }
}

TEST (SmoothedBiquad, PairsGiveEachChannelTheSamplesItsOwnRunGives)
{
    // Two channels through processPair against the same two filters run one by one: every
    // combination of settled and gliding lanes, a -0 coefficient, a first-order channel, b1 equal
    // to a1 (as in peaks) in one or both lanes, and odd block lengths.
    const juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };
    using Design = std::array<double, 6>;
    const Design smooth { 0.2, 0.4, 0.2, 1.0, -0.6, 0.3 };
    const Design resonant { 1.1, -1.7, 0.7, 1.0, -1.75, 0.78 };
    // -0.0 equals 0.0 under ==, but it can change the sign of a zero result, which the memcmp
    // below would notice.
    const Design negativeZero { 0.5, -0.0, -0.5, 1.0, -1.2, 0.5 };
    // Peaks have b1 equal to a1.
    const Design peakLike { 1.05, -1.8, 0.8, 1.1, -1.8, 0.75 };
    // a0 differs between the two peaks, but b1 and a1 are the same number divided by the same a0,
    // so they stay exactly equal after normalising.
    const Design otherPeak { 1.2, -1.7, 0.6, 1.05, -1.7, 0.8 };

    // A change is applied just before its block is processed, to the paired filter and to its
    // single twin alike.
    struct Change
    {
        int block;
        int channel;
        Design design;
    };
    struct Case
    {
        const char* name;
        std::vector<Change> changes;
    };
    // Times are block numbers from 0 to 119. Where a channel has no change listed it stays the
    // first-order wire, as channel 0 does in the case with a single change at block 30.
    const Case cases[] = {
        { "both gliding, then settled", { { 0, 0, smooth }, { 0, 1, resonant } } },
        { "left retargeted while right rests", { { 0, 0, smooth }, { 0, 1, smooth }, { 60, 0, resonant } } },
        { "right retargeted while left rests", { { 0, 0, resonant }, { 0, 1, resonant }, { 60, 1, smooth } } },
        { "new targets every block", { { 0, 0, smooth }, { 0, 1, resonant } } },
        { "a -0 coefficient", { { 0, 0, negativeZero }, { 0, 1, smooth } } },
        { "one channel still first order", { { 30, 1, resonant } } },
        { "b1 equal to a1 in both lanes", { { 0, 0, peakLike }, { 0, 1, otherPeak }, { 70, 0, otherPeak } } },
        { "b1 equal to a1 in one lane", { { 0, 0, peakLike }, { 0, 1, smooth } } },
        { "b1 meets a1 mid-glide, then again at rest",
          { { 0, 0, smooth }, { 0, 1, smooth }, { 5, 0, peakLike }, { 5, 1, peakLike }, { 80, 0, otherPeak }, { 80, 1, otherPeak } } },
    };

    for (const auto& tc : cases)
    {
        SmoothedBiquad pair[2], single[2];
        for (auto* f : { &pair[0], &pair[1], &single[0], &single[1] })
            f->prepare (spec);

        // The case is recognised by its name, so renaming it in the table alone would silently
        // turn off the retargeting in each block.
        const bool everyBlock = std::string (tc.name) == "new targets every block";
        juce::Random random (17);
        for (int block = 0; block < 120; ++block)
        {
            for (const auto& change : tc.changes)
                if (change.block == block)
                    for (auto* f : { &pair[change.channel], &single[change.channel] })
                        f->setCoefficients (change.design[0], change.design[1], change.design[2], change.design[3],
                                            change.design[4], change.design[5]);
            if (everyBlock)
                for (int c = 0; c < 2; ++c)
                {
                    // Consecutive blocks get different values of block % 7, so the targets really
                    // move each time. Block 3 on channel 1 gives g = 1 + 0.03 + 0.1 = 1.13 and b0
                    // = 0.226.
                    const double g = 1.0 + 0.01 * (block % 7) + 0.1 * c;
                    for (auto* f : { &pair[c], &single[c] })
                        f->setCoefficients (0.2 * g, 0.4 * g, 0.2 * g, 1.0, -0.6, 0.3);
                }

            // The lengths run 1, 38, 75, 112 and so on, wrapping within 1 to 300, so odd, even and
            // single-sample blocks occur.
            const int n = 1 + (block * 37) % 300;
            std::vector<double> left ((size_t) n), right ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = 2.0 * random.nextDouble() - 1.0;
                right[(size_t) i] = 2.0 * random.nextDouble() - 1.0;
            }
            // processPair works in place, so the inputs must be copied before it runs.
            auto expectedLeft = left, expectedRight = right;

            SmoothedBiquad::processPair (pair[0], left.data(), pair[1], right.data(), n);
            single[0].process (expectedLeft.data(), n);
            single[1].process (expectedRight.data(), n);

            // The bytes are compared because == would accept 0.0 for -0.0.
            ASSERT_TRUE (std::memcmp (left.data(), expectedLeft.data(), sizeof (double) * (size_t) n) == 0
                         && std::memcmp (right.data(), expectedRight.data(), sizeof (double) * (size_t) n) == 0)
                << tc.name << ", block " << block;
            for (int c = 0; c < 2; ++c)
            {
                // Comparing coefficients and state after each block shows a divergence at the
                // block where it begins, even if the output does not reveal it yet.
                for (int role = 0; role < SmoothedBiquad::numRoles; ++role)
                    ASSERT_EQ (pair[c].getCoefficient ((SmoothedBiquad::Role) role), single[c].getCoefficient ((SmoothedBiquad::Role) role))
                        << tc.name << ", block " << block;
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ (pair[c].getState (k), single[c].getState (k)) << tc.name << ", block " << block;
            }
        }
    }
}

TEST (ModBiquad, RepeatedSettingsAndNewRatesGiveTheTargetsOfAFreshFilter)
{
    // Targets are kept while the design stays the same; a new rate or a changed setting must still
    // give exactly what a freshly prepared filter computes.
    const auto targetsOf = [] (const ModBiquad& f, int channel) {
        // The vector is as long as the filter's target count, so comparing two of them also
        // compares the order of the filters.
        const double* t = f.getFilter (channel).getTargets();
        return std::vector<double> (t, t + f.getFilter (channel).getNumTargets());
    };
    // The settings come after prepare(), so a silent block is run to bring them into the targets
    // before these are read.
    const auto fresh = [] (double rate, float hz, double gain) {
        auto f = std::make_unique<ModBiquad> (ModBiquad::peak);
        f->prepare ({ rate, 64, 2 });
        f->setFrequency (hz, hz * 2.0f);
        f->setQ (0.8, 0.8);
        f->setGain (gain, gain);
        juce::AudioBuffer<double> b (2, 64);
        b.clear();
        f->process (b);
        return f;
    };

    ModBiquad kept (ModBiquad::peak);
    juce::AudioBuffer<double> block (2, 64);
    // Returning to 44100 after 96000 catches targets that were kept from the first visit or
    // carried over from the other rate.
    for (double rate : { 44100.0, 96000.0, 44100.0 })
    {
        kept.prepare ({ rate, 64, 2 });
        // Each rate starts where the last one ended; the gain moves with the frequency held, then both.
        const std::pair<double, float> designs[] = { { 0.5, 1000.0f }, { 0.5, 1000.0f }, { 2.0, 1000.0f }, { 2.0, 1500.0f }, { 0.5, 1000.0f } };
        // The second entry repeats the first, so nothing changes and the kept targets are used.
        // The last equals the first, so at the next rate just the rate differs.
        for (const auto& [gain, hz] : designs)
        {
            kept.setFrequency (hz, hz * 2.0f);
            kept.setQ (0.8, 0.8);
            kept.setGain (gain, gain);
            block.clear();
            kept.process (block);
            // The comparison is exact: kept targets have to equal freshly computed ones to the
            // last bit, not merely be close.
            const auto reference = fresh (rate, hz, gain);
            for (int c : { 0, 1 })
                ASSERT_EQ (targetsOf (kept, c), targetsOf (*reference, c)) << rate << " " << gain << " " << hz << " " << c;
        }
    }
}

TEST (ModBiquad, SettersGivenTheHeldValuesKeepTheTargetsAndANewRightValueArrives)
{
    // Setters skip values they already hold; a change of the right value alone must still reach
    // the right channel, as a fresh filter given the same settings computes it (also when it
    // puts the right channel on the left's design, whose targets the channels then share).
    using Setter = std::function<void (ModBiquad&, float, float)>;
    struct Case
    {
        const char* name;
        Setter set;
        float left, right, newRight;
    };
    // The base cases use positive values, since a right value such as -1 would be replaced by the
    // left one. Negative values appear just in the offsets, where they mean a reduction.
    const Case cases[] = {
        { "frequency", [] (ModBiquad& f, float l, float r) { f.setFrequency (l, r); }, 1000.0f, 2000.0f, 3000.0f },
        { "Q", [] (ModBiquad& f, float l, float r) { f.setQ (l, r); }, 0.8f, 1.2f, 2.5f },
        { "gain", [] (ModBiquad& f, float l, float r) { f.setGain (l, r); }, 2.0f, 0.5f, 3.0f },
        { "frequency offsets", [] (ModBiquad& f, float l, float r) { f.setFrequencyOffsets (l, r); }, 0.1f, 0.2f, -0.3f },
        { "Q offsets", [] (ModBiquad& f, float l, float r) { f.setQOffsets (l, r); }, 0.1f, 0.2f, -0.3f },
        { "gain offsets", [] (ModBiquad& f, float l, float r) { f.setGainOffsets (l, r); }, 0.1f, 0.2f, -0.3f },
    };

    const auto targetsOf = [] (const ModBiquad& f, int channel) {
        const double* t = f.getFilter (channel).getTargets();
        return std::vector<double> (t, t + f.getFilter (channel).getNumTargets());
    };
    juce::AudioBuffer<double> block (2, 32);
    // Silence is enough, as the block serves to bring the settings into the targets and the audio
    // is not looked at.
    const auto run = [&] (ModBiquad& f) {
        block.clear();
        f.process (block);
    };

    for (const auto& c : cases)
    {
        // A new right value of its own, and one that puts both channels on the left's design.
        for (float newRight : { c.newRight, c.left })
        {
            ModBiquad filter (ModBiquad::peak);
            filter.prepare ({ 48000.0, 32, 2 });
            c.set (filter, c.left, c.right);
            run (filter);
            const auto left = targetsOf (filter, 0), right = targetsOf (filter, 1);

            // The same call again: whether the setter skips it or not, neither channel's targets
            // may move.
            c.set (filter, c.left, c.right);
            run (filter);
            EXPECT_EQ (targetsOf (filter, 0), left) << c.name;
            EXPECT_EQ (targetsOf (filter, 1), right) << c.name;

            // The left value is unchanged here. A setter that decided to skip on the left value
            // alone would lose the new right one.
            c.set (filter, c.left, newRight);
            run (filter);
            ModBiquad fresh (ModBiquad::peak);
            fresh.prepare ({ 48000.0, 32, 2 });
            c.set (fresh, c.left, newRight);
            run (fresh);
            EXPECT_EQ (targetsOf (filter, 0), left) << c.name << " " << newRight;
            // This shows that the right targets moved at all; the next check shows that they moved
            // to the correct place.
            EXPECT_NE (targetsOf (filter, 1), right) << c.name << " " << newRight;
            EXPECT_EQ (targetsOf (filter, 1), targetsOf (fresh, 1)) << c.name << " " << newRight;
        }
    }
}

TEST (ModBiquad, SeriesInOnePassGivesTheSamplesOfTwoPasses)
{
    // A low-pass then a high-pass (or a peak) through processSeries (falling back to copy and two
    // process() calls when it declines) against the same pair run one after the other: retargeting
    // either filter, bypassing the second, odd and single-sample blocks. The one-pass path must be
    // taken once the filters rest, or the comparison shows nothing.
    for (int secondType : { (int) ModBiquad::highPass, (int) ModBiquad::peak })
    {
        SCOPED_TRACE (secondType);
        // Both arrays hold the same two filters. series tries the one-pass route, while apart runs
        // the plain process() calls that serve as the reference.
        ModBiquad series[2] { ModBiquad (ModBiquad::lowPass), ModBiquad (secondType) };
        ModBiquad apart[2] { ModBiquad (ModBiquad::lowPass), ModBiquad (secondType) };
        for (auto* f : { &series[0], &series[1], &apart[0], &apart[1] })
        {
            f->prepare (specAt (48000.0));
            f->setQ (0.707, 0.707);
            f->setGain (2.0, 0.5);
        }
        // Changes must go through this helper, or the two sets would differ by their settings and
        // the comparison would mean nothing.
        const auto setBoth = [&] (int which, const std::function<void (ModBiquad&)>& change) {
            change (series[which]);
            change (apart[which]);
        };
        setBoth (0, [] (ModBiquad& f) { f.setFrequency (9000.0f, 7000.0f); });
        setBoth (1, [] (ModBiquad& f) { f.setFrequency (80.0f, 120.0f); });

        const auto input = noise (48000, 2, 0.5, 3);
        int onePassBlocks = 0, start = 0;
        for (int block = 0; start < input.getNumSamples(); ++block)
        {
            if (block == 100)
                setBoth (0, [] (ModBiquad& f) { f.setFrequency (3000.0f, 3000.0f); });
            if (block == 200)
                setBoth (1, [] (ModBiquad& f) { f.setQ (2.0, 0.5); });
            // Bypass is switched on at block 300 and off again at block 310, so both transitions
            // are compared.
            if (block == 300 || block == 310)
                setBoth (1, [block] (ModBiquad& f) { f.setBypassed (block == 300); });

            // Blocks 0, 5, 10 and so on hold one sample, the others up to 300, about 120 on
            // average. The 48000 samples thus last for roughly 400 blocks, enough to reach the
            // change at 310; a shorter input could leave late changes untested. jmin trims the
            // last block to what remains.
            const int n = juce::jmin (block % 5 == 0 ? 1 : 1 + (block * 37) % 300, input.getNumSamples() - start);
            juce::AudioBuffer<double> out (2, n), expected (2, n);
            for (int c = 0; c < 2; ++c)
                expected.copyFrom (c, 0, input, c, start, n);

            const double* in[2] { input.getReadPointer (0, start), input.getReadPointer (1, start) };
            // The call reads the input directly and returns false when it declines. The fallback
            // then relies on both filters being as they were before the call, which the state
            // comparison below would reveal if it did not hold.
            if (ModBiquad::processSeries (series[0], series[1], in, out.getArrayOfWritePointers(), n))
                ++onePassBlocks;
            else
            {
                // The buffer has to be filled first, because process() works in place and a new
                // AudioBuffer has undefined contents.
                for (int c = 0; c < 2; ++c)
                    out.copyFrom (c, 0, input, c, start, n);
                series[0].process (out);
                series[1].process (out);
            }
            apart[0].process (expected);
            apart[1].process (expected);

            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (std::memcmp (out.getReadPointer (c), expected.getReadPointer (c), sizeof (double) * (size_t) n), 0)
                    << "block " << block << ", channel " << c;
            // States are compared also for blocks where the second filter is bypassed, so both
            // routes must leave it in the same condition for its return.
            for (int f = 0; f < 2; ++f)
                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ (series[f].getFilter (c).getState (k), apart[f].getFilter (c).getState (k)) << "block " << block;
            start += n;
        }
        // If processSeries declined throughout, both sides would run the same code and agree
        // trivially. More than 100 of the roughly 400 blocks must therefore have taken the
        // one-pass route.
        EXPECT_GT (onePassBlocks, 100);
    }
}
