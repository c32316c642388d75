/*
 * Checks the peaks of TapeBiasEQ through the frequency, gain and Q they report, and through the
 * sound they make together. Tests set values first and then call update or prepare, which turn
 * them into the peaks' settings. Peak 2 runs first, then the main peak 0 and, for amounts below
 * zero, its companion 1; expectSameAsPeaks checks this by rebuilding the chain from separate
 * ModBiquad filters.
 */
#include <gtest/gtest.h>

#include "TapeBiasEQ.h"
#include "TestSignals.h"

#include <functional>
#include <vector>

namespace
{
    struct Expected
    {
        float frequency, gain, q;
    };

    void expectPeak (const TapeBiasEQ& eq, int index, Expected e)
    {
        SCOPED_TRACE (testing::Message() << "peak " << index);
        for (int channel : { 0, 1 }) // the offsets (0, -1) make the right channel follow the left
        {
            EXPECT_NEAR (eq.getPeak (index).getFrequency (channel), e.frequency, 1e-5f);
            EXPECT_NEAR (eq.getPeak (index).getGain (channel), e.gain, 2e-7f);
            EXPECT_NEAR (eq.getPeak (index).getQ (channel), e.q, 2e-6f);
        }
    }

    /** Runs noise through the equaliser and through the listed peaks alone, in that order. */
    void expectSameAsPeaks (TapeBiasEQ& eq, std::initializer_list<int> order)
    {
        const juce::dsp::ProcessSpec spec { 44100.0, 256, 2 };
        // prepare comes before the peaks are read, since it works out their settings from values
        // set earlier, as the flat equaliser in the companion test relies on.
        eq.prepare (spec);
        std::vector<std::unique_ptr<ModBiquad>> reference;
        for (int index : order)
        {
            auto peak = std::make_unique<ModBiquad> (ModBiquad::peak);
            peak->prepare (spec);
            const auto& p = eq.getPeak (index);
            peak->setFrequency (p.getFrequency (0), p.getFrequency (1));
            peak->setQ (p.getQ (0), p.getQ (1));
            peak->setGain (p.getGain (0), p.getGain (1));
            reference.push_back (std::move (peak));
        }

        auto buffer = testsignals::noise (8192, 2, 0.5);
        auto expected = buffer;
        testsignals::processInBlocks (buffer, 256, [&] (juce::AudioBuffer<double>& b) { eq.process (b); });
        testsignals::processInBlocks (expected, 256, [&] (juce::AudioBuffer<double>& b) {
            for (auto& peak : reference)
                peak->process (b);
        });
        // Exact equality needs the same peaks in the same order: one left out shows as a
        // difference, and two swapped can show as rounding.
        EXPECT_EQ (testsignals::maxDifference (buffer, expected), 0.0);
    }
}

TEST (TapeBiasEQ, CurveValuesAfterPreparation)
{
    TapeBiasEQ eq;
    eq.prepare ({ 44100.0, 512, 2 });
    expectPeak (eq, 2, { 11.2f, 1.0080916f, 0.51f });
    // Peaks 0 and 1 start with the same figures that amount -2 on row 1 gives in the next test.
    expectPeak (eq, 0, { 10.0f, 0.95255005f, 1.5445818f });
    expectPeak (eq, 1, { 10.0f, 1.0094264f, 3.0891635f });
}

TEST (TapeBiasEQ, CurveEndsRowsAndOutOfRangeSettings)
{
    struct Case
    {
        float frequency, amount, row;
        Expected main, companion;
    };
    // In each row the companion's Q is twice the main one's, such as 2.0389 against 1.01945. Its
    // gain rises linearly with the main cut in dB: 0.95255 is -0.422 dB, and 1 + 0.2 * 0.422 /
    // 8.959 = 1.00943. A frequency of 0 is raised to 5 Hz; a NaN amount with an infinite row gives
    // the peaks of amount 0 on row 0.
    const Case cases[] = {
        { 10.0f, 0.0f, 0.0f, { 10.0f, 1.0f, 1.01945f }, { 10.0f, 1.0f, 2.0389f } },
        { 16.18f, -12.0f, 2.0f, { 16.18f, 0.35649997f, 5.411f }, { 16.18f, 1.2f, 10.822f } },
        { 0.0f, -2.0f, 1.0f, { 5.0f, 0.95255005f, 1.5445818f }, { 5.0f, 1.0094264f, 3.0891635f } },
        // Outside the tables: held at their ends.
        { 10.0f, -40.0f, 7.0f, { 10.0f, 0.35649997f, 5.411f }, { 10.0f, 1.2f, 10.822f } },
        { 10.0f, 5.0f, -3.0f, { 10.0f, 1.0f, 1.01945f }, { 10.0f, 1.0f, 2.0389f } },
        { 10.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), { 10.0f, 1.0f, 1.01945f }, { 10.0f, 1.0f, 2.0389f } },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (testing::Message() << "amount " << tc.amount << " row " << tc.row);
        TapeBiasEQ eq;
        eq.prepare ({ 48000.0, 512, 2 });
        eq.setFrequency (tc.frequency);
        eq.setAmount (tc.amount);
        eq.setQRow (tc.row);
        eq.update (0.0f, -1.0f);
        expectPeak (eq, 0, tc.main);
        expectPeak (eq, 1, tc.companion);
    }

    // The gain offset moves the main peak and, with it, the companion's lift.
    TapeBiasEQ eq;
    eq.prepare ({ 48000.0, 512, 2 });
    eq.setAmount (0.0f);
    // -8.95881 dB is the factor 0.3565, the gain of amount -12 on row 2. The amount stays 0 here,
    // so the companion's 1.2 has to come from a lift worked out after the offset is added.
    eq.setGainOffsetDb (-8.95881f);
    eq.update (0.0f, -1.0f);
    EXPECT_NEAR (eq.getPeak (0).getGain (0), 0.35649997f, 2e-7f);
    EXPECT_NEAR (eq.getPeak (1).getGain (0), 1.2f, 2e-7f);
}

TEST (TapeBiasEQ, CompanionRunsOnlyWhileTheAmountIsBelowZero)
{
    TapeBiasEQ cutting;
    // No setter is called: a new equaliser's amount is already below zero, so the companion runs.
    expectSameAsPeaks (cutting, { 2, 0, 1 });

    TapeBiasEQ flat;
    flat.setAmount (0.0f);
    flat.setQRow (0.0f);
    expectSameAsPeaks (flat, { 2, 0 });
}

TEST (TapeBiasEQ, EveryInputOfAnUpdateReachesThePeaks)
{
    // The settings of the main and companion peaks on both channels.
    const auto settingsOf = [] (const TapeBiasEQ& eq) {
        std::vector<float> s;
        for (int index : { 0, 1 })
            for (int channel : { 0, 1 })
            {
                const auto& peak = eq.getPeak (index);
                s.insert (s.end(), { peak.getFrequency (channel), peak.getGain (channel), peak.getQ (channel) });
            }
        return s;
    };

    struct Change
    {
        const char* name;
        std::function<void (TapeBiasEQ&, float&, float&)> apply; // may move the update's offsets
    };
    const Change changes[] = {
        { "frequency", [] (TapeBiasEQ& eq, float&, float&) { eq.setFrequency (30.0f); } },
        { "amount", [] (TapeBiasEQ& eq, float&, float&) { eq.setAmount (-7.0f); } },
        { "row", [] (TapeBiasEQ& eq, float&, float&) { eq.setQRow (2.0f); } },
        { "Q offset", [] (TapeBiasEQ& eq, float&, float&) { eq.setQOffset (0.5f); } },
        { "gain offset", [] (TapeBiasEQ& eq, float&, float&) { eq.setGainOffsetDb (-3.0f); } },
        { "left offset", [] (TapeBiasEQ&, float& left, float&) { left = 0.25f; } },
        { "right offset", [] (TapeBiasEQ&, float&, float& right) { right = 0.5f; } },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        TapeBiasEQ eq;
        eq.prepare ({ 48000.0, 512, 2 });
        const auto initial = settingsOf (eq);

        // The same inputs again change nothing; one changed input changes the peaks.
        eq.update (0.0f, -1.0f);
        EXPECT_EQ (settingsOf (eq), initial);

        float left = 0.0f, right = -1.0f;
        // Some changes go through a setter of eq, the two offset cases move only the locals passed
        // to the update, so one loop covers both kinds of input.
        change.apply (eq, left, right);
        eq.update (left, right);
        EXPECT_NE (settingsOf (eq), initial);

        // Back to the first inputs: back to the first peaks.
        TapeBiasEQ fresh;
        // An unprepared instance supplies the construction values, so none is repeated here. The
        // peaks must come back exactly, which fails if update keeps anything of the previous
        // inputs.
        eq.setFrequency (fresh.getFrequency());
        eq.setAmount (fresh.getAmount());
        eq.setQRow (fresh.getQRow());
        eq.setQOffset (fresh.getQOffset());
        eq.setGainOffsetDb (fresh.getGainOffsetDb());
        eq.update (0.0f, -1.0f);
        EXPECT_EQ (settingsOf (eq), initial);
    }
}
