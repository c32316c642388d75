/*
 * Checks how a measured level becomes settings: each block's level goes into a history, the
 * history's average picks a zone between four thresholds, and the zone picks one table or a blend
 * of two. The fixture's sink collects the (index, value) pairs that the morph sends, for
 * comparison with the tables from MorphSnapshots. Entering a zone sends all 81 indexes, while a
 * further pass inside a blend zone sends just those whose two tables differ, so a steady-state
 * check needs an earlier pass to enter the zone. Preparation comes first because the block size
 * sets the history's length.
 */
#include <gtest/gtest.h>

#include "LevelMorph.h"
#include "MorphSnapshots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
    using namespace MorphSnapshots;
    using Sends = std::vector<std::pair<int, float>>;

    // A block whose every sample of channel c is levels[c], so its RMS is exact.
    juce::AudioBuffer<double> steadyBlock (std::initializer_list<double> levels, int numSamples = 512)
    {
        juce::AudioBuffer<double> block ((int) levels.size(), numSamples);
        int channel = 0;
        for (const double level : levels)
        {
            for (int i = 0; i < numSamples; ++i)
                block.setSample (channel, i, level);
            ++channel;
        }
        return block;
    }

    // B + (A - B) x f, as the morph blends, in single precision.
    float blended (float lower, float upper, float f) { return lower + (upper - lower) * f; }

    // An index whose value differs between the two tables of a blend zone. lower comes from the
    // table at the quieter threshold and is the result at fraction 0; upper is the result at
    // fraction 1.
    struct Pair
    {
        int index;
        float lower, upper;
    };

    struct LevelMorphTest : ::testing::Test
    {
        LevelMorph morph;
        Sends sends;

        void SetUp() override
        {
            sends.reserve (1024);
            morph.setSink ([this] (int index, float value) { sends.emplace_back (index, value); });
        }

        // Runs the morph once and returns what it sent.
        Sends pass (float levelDb, int formula = 0, int speed = 0)
        {
            sends.clear();
            morph.applyLevelMorph (levelDb, formula, speed);
            return sends;
        }

        Sends pass (const juce::AudioBuffer<double>& block, int formula = 0, int speed = 0)
        {
            sends.clear();
            morph.applyLevelMorph (block, formula, speed);
            return sends;
        }

        // A steady level: the history already holds it, and the zone is the last pass's.
        Sends steadyPass (float levelDb, int formula = 0, int speed = 0)
        {
            // The first pass may enter a zone and send all 81 indexes, so its result is discarded.
            // The second finds the zone unchanged and shows what repeats: the moving indexes in a
            // blend zone, or the whole table from T0 up and below T3. Filling the history makes
            // the average jump to the level at once.
            morph.fillHistory (levelDb);
            pass (levelDb, formula, speed);
            morph.fillHistory (levelDb);
            return pass (levelDb, formula, speed);
        }

        static void expectWhole (const Sends& s, int table)
        {
            ASSERT_EQ (s.size(), 81u);
            for (int i = 0; i < 81; ++i)
            {
                EXPECT_EQ (s[(size_t) i].first, i);
                EXPECT_EQ (s[(size_t) i].second, value (table, i)) << "index " << i;
            }
        }

        static void expectBlend (const Sends& s, const std::vector<Pair>& moving, float f)
        {
            // Sends are matched with the list position by position, so a missing, extra or
            // reordered index fails as surely as a wrong value. The ASSERT also keeps the loop
            // inside both lists.
            ASSERT_EQ (s.size(), moving.size());
            for (size_t k = 0; k < moving.size(); ++k)
            {
                EXPECT_EQ (s[k].first, moving[k].index);
                EXPECT_FLOAT_EQ (s[k].second, blended (moving[k].lower, moving[k].upper, f)) << "index " << moving[k].index;
            }
        }
    };

    // Default group (456 / 15), zone T2..T1: t1 (lower) and t2 (upper) where they differ.
    const std::vector<Pair> t1ToT2 = {
        { 14, 43.84f, 51.05f },
        { 15, 3.5f, 3.3f },
        { 27, 170.0f, 167.39f },
        { 28, 1.06f, 1.03f },
        { 29, 0.3f, 0.4f },
        { 31, -18.9f, -17.9f },
        { 32, 60.0f, 57.5f },
        { 41, 0.92f, 0.79f },
        { 44, -19.3f, -19.6f },
        { 57, -13.9f, -13.6f },
        { 65, 10.0f, 7.0f },
        { 75, -4.7f, -2.6f },
        { 76, 3.0f, 3.1f },
        { 77, 7.1f, 7.9f },
        { 78, 2.24f, 2.74f },
    };

    // Default group, zone T3..T2: t0 (lower) and t1 (upper) where they differ.
    const std::vector<Pair> t0ToT1 = {
        { 4, 1.0f, 0.0f },
        { 6, 18.3f, 20.0f },
        { 7, 10.7f, 61.8f },
        { 8, 0.8f, 0.9f },
        { 14, 47.34f, 43.84f },
        { 16, 0.3f, 0.2f },
        { 18, -30.2f, -30.0f },
        { 27, 178.82f, 170.0f },
        { 29, 0.4f, 0.3f },
        { 31, -22.9f, -18.9f },
        { 36, 454.62f, 561.09f },
        { 37, 98.97f, 71.64f },
        { 41, 0.89f, 0.92f },
        { 42, -0.2f, -0.3f },
        { 44, -23.0f, -19.3f },
        { 57, -18.5f, -13.9f },
        { 65, 11.0f, 10.0f },
        { 70, 30.45f, 0.35f },
        { 72, 22.1f, 21.7f },
        { 73, 37.0f, 39.0f },
        { 75, -6.2f, -4.7f },
        { 77, 9.3f, 7.1f },
    };

    // Default group, zone T1..T0: only the limiter threshold moves (t2 -2.6 dB, t3 0 dB).
    const std::vector<Pair> t2ToT3 = { { 75, -2.6f, 0.0f } };

    // Block sizes whose history holds exactly one level, so the average is the level itself.
    constexpr int oneBlockHistory = 16384;
}

TEST (LevelMorphHistory, LengthFollowsTheBlockSize)
{
    // The lengths fit the whole part of (32768 / blockSize)^0.8. At 512 that is 64^0.8, about
    // 27.9, so 27; at 32769 the ratio falls just under 1 and the length becomes 0. Sizes below 1
    // get the same 4096 entries as a size of 1.
    const std::pair<int, int> cases[] = {
        { 1024, 16 },
        { 512, 27 },
        { 256, 48 },
        { 128, 84 },
        { 8192, 3 },
        { 16384, 1 },
        { 32000, 1 },
        { 32769, 0 },
        { 65536, 0 },
        { 1, 4096 },
        { 0, 4096 },
        { -5, 4096 },
    };

    for (const auto& [blockSize, length] : cases)
    {
        EXPECT_EQ (LevelMorph::historyLengthFor (blockSize), length) << "block size " << blockSize;

        LevelMorph morph;
        morph.prepare (blockSize);
        EXPECT_EQ (morph.getHistoryLength(), length);
        EXPECT_EQ (morph.getHistory(), std::vector<float> ((size_t) length, 0.0f));
    }
}

TEST (LevelMorphHistory, EightZerosBeforeTheFirstPreparation)
{
    LevelMorph morph;
    EXPECT_EQ (morph.getHistory(), std::vector<float> (8, 0.0f));
}

TEST (LevelMorphLevel, BlockLevelFromTheFirstTwoChannels)
{
    // Each channel is turned into decibels before the two are averaged: 0.1 and 0.01 give (-20 -
    // 40) / 2 = -30. A silent channel counts as -100, so 0.1 beside silence gives (-20 - 100) / 2
    // = -60.
    EXPECT_FLOAT_EQ (LevelMorph::blockLevelDb (steadyBlock ({ 0.1, 0.1 })), -20.0f);
    EXPECT_FLOAT_EQ (LevelMorph::blockLevelDb (steadyBlock ({ 0.1, 0.01 })), -30.0f);
    EXPECT_FLOAT_EQ (LevelMorph::blockLevelDb (steadyBlock ({ 0.1, 0.0 })), -60.0f);
    EXPECT_FLOAT_EQ (LevelMorph::blockLevelDb (steadyBlock ({ 0.1, 0.1, 1.0 })), -20.0f) << "a third channel is not measured";
    EXPECT_FLOAT_EQ (LevelMorph::blockLevelDb (steadyBlock ({ -0.5, 0.5 })), -6.0206f);
    EXPECT_EQ (LevelMorph::blockLevelDb (steadyBlock ({ 1.0e-8, 0.0 })), -100.0f) << "floored at -100 dB";
    EXPECT_EQ (LevelMorph::blockLevelDb (steadyBlock ({ 0.0, 0.0 })), -100.0f);
    EXPECT_EQ (LevelMorph::blockLevelDb (juce::AudioBuffer<double> (2, 0)), -100.0f);

    // A mono block is as loud as its one channel.
    EXPECT_FLOAT_EQ (LevelMorph::blockLevelDb (steadyBlock ({ 0.1 })), -20.0f);
    EXPECT_FLOAT_EQ (LevelMorph::blockLevelDb (steadyBlock ({ 0.01 }, 1)), -40.0f);
}

TEST_F (LevelMorphTest, FirstBlockAfterPreparationSendsTheLoudestTableWhole)
{
    morph.prepare (512);
    const auto s = pass (steadyBlock ({ 0.1, 0.1 }));

    // Preparation left 27 zeros and this block replaced one of them with -20, so the average is
    // about -0.74 dB. That lies above T0 (-12.9), which is why even a quiet first block selects
    // table 3.
    EXPECT_NEAR (morph.getLastAverage(), -20.0f / 27.0f, 1e-6);
    expectWhole (s, tableFor (0, 3));

    const auto history = morph.getHistory();
    ASSERT_EQ (history.size(), 27u);
    EXPECT_FLOAT_EQ (history.back(), -20.0f);
    EXPECT_EQ (history.front(), 0.0f);
}

TEST_F (LevelMorphTest, HistoryKeepsTheNewestLevelsOldestFirst)
{
    morph.prepare (8192); // three entries
    // Four levels go into three places: -10 drops out, and (-20 - 30 - 40) / 3 = -30.
    for (const float level : { -10.0f, -20.0f, -30.0f, -40.0f })
        pass (level);

    EXPECT_EQ (morph.getHistory(), (std::vector<float> { -20.0f, -30.0f, -40.0f }));
    EXPECT_FLOAT_EQ (morph.getLastAverage(), -30.0f);
}

TEST_F (LevelMorphTest, SteadyMinus20SendsOnlyWhatMovesBetweenT1AndT2)
{
    morph.prepare (512);
    // With the preparation's zeros still in the history, the average would stay above T0 for 17
    // blocks: 17 x -20 / 27 = -12.6.
    morph.fillHistory (-20.0f);
    pass (steadyBlock ({ 0.1, 0.1 }));
    morph.fillHistory (-20.0f);
    const auto s = pass (steadyBlock ({ 0.1, 0.1 }));

    const float f = (-20.0f - -22.6f) / (-18.9f - -22.6f);
    EXPECT_NEAR (f, 2.6 / 3.7, 1e-6);
    expectBlend (s, t1ToT2, f);

    // And the same on every further block at that level.
    EXPECT_EQ (pass (steadyBlock ({ 0.1, 0.1 })), s);
}

TEST_F (LevelMorphTest, SteadyMinus30SendsOnlyWhatMovesBetweenT0AndT1)
{
    morph.prepare (512);
    const auto s = steadyPass (-30.0f);
    expectBlend (s, t0ToT1, (-30.0f - -50.0f) / (-22.6f - -50.0f));
}

TEST_F (LevelMorphTest, ZoneBoundaries)
{
    morph.prepare (oneBlockHistory);

    // A threshold belongs to the zone above it: -12.9 already sends table 3 whole, while -12.91
    // still blends with f = 5.99 / 6, about 0.998.
    expectWhole (steadyPass (-12.9f), tableFor (0, 3)); // exactly T0: t3 whole
    expectWhole (steadyPass (0.0f), tableFor (0, 3));
    expectBlend (steadyPass (-12.91f), t2ToT3, (-12.91f + 18.9f) / 6.0f);
    expectBlend (steadyPass (-15.0f), t2ToT3, 0.65f);
    // At fraction 0 the blend equals the lower table, yet the index is still sent: what goes out
    // depends on the two tables differing, not on the value having changed.
    expectBlend (steadyPass (-18.9f), t2ToT3, 0.0f); // exactly T1: t2's value at 75
    expectBlend (steadyPass (-22.6f), t1ToT2, 0.0f);
    expectBlend (steadyPass (-50.0f), t0ToT1, 0.0f);     // exactly T3: still a blend
    expectWhole (steadyPass (-50.01f), tableFor (0, 0)); // below T3: t0 whole
    expectWhole (steadyPass (-100.0f), tableFor (0, 0));

    EXPECT_FLOAT_EQ (steadyPass (-15.0f).front().second, -0.91f);
}

TEST (LevelMorphBlend, ZonesAndFractions)
{
    // Expected result of blendFor. Zones count from 0 (below T3) to 4 (T0 and up). Table numbers
    // run on from group to group, four apiece, so group 2 has its t2 and t3 at 10 and 11. The
    // outer zones name one table twice, with fraction 0.
    struct Case
    {
        float average;
        int group;
        int zone;
        int upper, lower;
        float fraction;
    };
    const Case cases[] = {
        { -12.9f, 0, 4, 3, 3, 0.0f },
        { -15.0f, 0, 3, 3, 2, 0.65f },
        { -20.0f, 0, 2, 2, 1, 2.6f / 3.7f },
        { -30.0f, 0, 1, 1, 0, 20.0f / 27.4f },
        { -60.0f, 0, 0, 0, 0, 0.0f },
        { -40.2f, 1, 1, 5, 4, 0.0f }, // 456 / 30: T3 is -40.2
        { -40.3f, 1, 0, 4, 4, 0.0f },
        { -16.9f, 2, 3, 11, 10, 0.5f }, // 900 / 15: T0 -14.9, T1 -18.9
        { -13.9f, 3, 4, 15, 15, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto b = LevelMorph::blendFor (c.average, c.group);
        EXPECT_EQ (b.zone, c.zone) << "average " << c.average;
        EXPECT_EQ (b.upperTable, c.upper) << "average " << c.average;
        EXPECT_EQ (b.lowerTable, c.lower) << "average " << c.average;
        EXPECT_NEAR (b.fraction, c.fraction, 1e-5) << "average " << c.average;
    }

    // NaN compares false with any threshold and so fits no zone; -1 sets it apart from the real
    // zones 0 to 4.
    EXPECT_EQ (LevelMorph::blendFor (std::numeric_limits<float>::quiet_NaN(), 0).zone, -1);
}

TEST_F (LevelMorphTest, Band2In900At15IsOffOnlyAtT2)
{
    morph.prepare (oneBlockHistory);

    // Finds the value sent for index 13. -1 can mean "not sent" because the tables hold only 0 and
    // 1 there, and a blend stays between them.
    const auto band2 = [] (const Sends& s) {
        for (const auto& [index, v] : s)
            if (index == 13)
                return v;
        return -1.0f;
    };

    // 900 / 15: t0..t3 of index 13 are 1, 0, 1, 1; thresholds -14.9, -18.9, -22.6, -50.
    const float f2 = (-20.0f - -22.6f) / (-18.9f - -22.6f);
    EXPECT_FLOAT_EQ (band2 (steadyPass (-20.0f, 1, 0)), f2);

    const float f1 = (-30.0f - -50.0f) / (-22.6f - -50.0f);
    // Below T2 the value runs the other way, from t0's 1 down to t1's 0: 1 - 0.73 = about 0.27.
    EXPECT_FLOAT_EQ (band2 (steadyPass (-30.0f, 1, 0)), 1.0f - f1);

    EXPECT_EQ (band2 (steadyPass (-22.6f, 1, 0)), 0.0f);
    EXPECT_EQ (band2 (steadyPass (-22.59f, 1, 0)) > 0.0f, true);
    EXPECT_EQ (band2 (steadyPass (-15.0f, 1, 0)), -1.0f) << "t2 and t3 agree: not sent";
}

TEST_F (LevelMorphTest, EnteringAZoneSendsEveryIndexOnce)
{
    morph.prepare (512);
    steadyPass (-20.0f);

    // Into T3..T2: indexes that only t1 and t2 told apart must not keep their old blend.
    morph.fillHistory (-30.0f);
    // At -20 dB index 15 had been blended to about 3.36. t0 and t1 both hold 3.5 for it, so a pass
    // sending just the differing indexes would leave it at 3.36; a zone change therefore sends
    // everything.
    const auto entry = pass (-30.0f);
    const float f = (-30.0f - -50.0f) / (-22.6f - -50.0f);
    ASSERT_EQ (entry.size(), 81u);
    for (int i = 0; i < 81; ++i)
    {
        EXPECT_EQ (entry[(size_t) i].first, i);
        EXPECT_FLOAT_EQ (entry[(size_t) i].second, blended (value (0, i), value (1, i), f)) << "index " << i;
    }
    EXPECT_EQ (entry[15].second, 3.5f) << "band 2 Q back at t0/t1's value";

    EXPECT_EQ (pass (-30.0f).size(), t0ToT1.size());

    // Another tape group at the same average is another zone too.
    EXPECT_EQ (pass (-30.0f, 0, 1).size(), 81u);
    EXPECT_LT (pass (-30.0f, 0, 1).size(), 81u);
}

TEST_F (LevelMorphTest, ControlChangeInsideAZoneReachesTheSink)
{
    morph.prepare (512);
    steadyPass (-20.0f);

    // Flutter reaches the sound only through index 66, which t1 and t2 agree on (2 %).
    morph.resendIndexesFor (InternalParameterMap::MorphControl::flutter);
    // The request marks an index for the next pass, which sends it although its tables agree.
    // Without the mark, the changed control would wait for the next zone change.
    const auto s = pass (-20.0f);
    ASSERT_EQ (s.size(), t1ToT2.size() + 1);
    // Eleven entries of t1ToT2 have an index below 66 and fill positions 0 to 10.
    EXPECT_EQ (s[11], std::make_pair (66, 2.0f)) << "sent in index order, after 65";
    EXPECT_EQ (pass (-20.0f).size(), t1ToT2.size()) << "once per change";

    // Bias HI reaches the tape engine through 70 (0.35 in both tables).
    morph.resendIndexesFor (InternalParameterMap::MorphControl::highBiasRange);
    const auto bias = pass (-20.0f);
    EXPECT_NE (std::find (bias.begin(), bias.end(), std::make_pair (70, 0.35f)), bias.end());

    // Stage Focus in T3..T2, where 78 is 2.24 dB in both tables.
    steadyPass (-30.0f);
    morph.resendIndexesFor (InternalParameterMap::MorphControl::stageFocus);
    // Indexes outside 0 to 80 are ignored: the next pass grows by one entry, for 78 alone.
    morph.resendIndex (-1);
    morph.resendIndex (81);
    const auto width = pass (-30.0f);
    ASSERT_EQ (width.size(), t0ToT1.size() + 1);
    EXPECT_EQ (width.back(), std::make_pair (78, 2.24f));

    // Lo-fi changes both of the slow unit's bases.
    morph.resendIndexesFor (InternalParameterMap::MorphControl::lofiSwitch);
    const auto lofi = pass (-30.0f);
    EXPECT_NE (std::find (lofi.begin(), lofi.end(), std::make_pair (66, 2.0f)), lofi.end());
    EXPECT_EQ (lofi.size(), t0ToT1.size() + 1) << "65 moves in this zone and is sent anyway";
}

TEST_F (LevelMorphTest, HistoryResetStartsFromZeroOnTheNextBlock)
{
    morph.prepare (512);
    steadyPass (-20.0f);

    // The zeros are written before the next level is stored, so 26 zeros and one -20 remain. The
    // average returns to about -0.74 dB and the morph to the top zone, as after prepare.
    morph.requestHistoryReset();
    const auto s = pass (-20.0f);

    EXPECT_NEAR (morph.getLastAverage(), -20.0f / 27.0f, 1e-6);
    expectWhole (s, tableFor (0, 3));

    auto expected = std::vector<float> (26, 0.0f);
    expected.push_back (-20.0f);
    EXPECT_EQ (morph.getHistory(), expected);
}

TEST_F (LevelMorphTest, EmptyHistoryOrEmptyBlockSendsAndWritesNothing)
{
    // This block size gives a history of length 0, which has no average, so even a pending resend
    // must send nothing.
    morph.prepare (65536);
    morph.resendIndexesFor (InternalParameterMap::MorphControl::wow);
    EXPECT_TRUE (pass (steadyBlock ({ 0.1, 0.1 }, 64)).empty());
    EXPECT_TRUE (pass (-20.0f).empty());
    EXPECT_TRUE (morph.getHistory().empty());

    morph.prepare (512);
    steadyPass (-20.0f);
    // blockLevelDb reports -100 for such a block. Stored, it would pull the average to (26 x -20 -
    // 100) / 27, about -23 dB, past T2 and into another zone.
    EXPECT_TRUE (pass (juce::AudioBuffer<double> (2, 0)).empty());
    EXPECT_TRUE (pass (juce::AudioBuffer<double> (0, 16)).empty());
    EXPECT_EQ (morph.getHistory(), std::vector<float> (27, -20.0f)) << "empty blocks leave the history alone";
}

TEST_F (LevelMorphTest, MonoBlocksMorphByTheirLevel)
{
    morph.prepare (512);
    morph.fillHistory (-20.0f);
    // The missing second channel must not count as silence: that would store -60, move the average
    // to -580 / 27, about -21.5 dB, and change the fraction.
    pass (steadyBlock ({ 0.1 }));
    morph.fillHistory (-20.0f);
    expectBlend (pass (steadyBlock ({ 0.1 })), t1ToT2, (-20.0f - -22.6f) / (-18.9f - -22.6f));
}

TEST_F (LevelMorphTest, PreparationStartsAfresh)
{
    morph.prepare (512);
    steadyPass (-20.0f);
    // The level afterwards is the same as before, so the zone would be too; sending all 81 indexes
    // shows that prepare also forgets the last zone.
    morph.prepare (1024);

    EXPECT_EQ (morph.getHistory(), std::vector<float> (16, 0.0f));
    morph.fillHistory (-20.0f);
    EXPECT_EQ (pass (-20.0f).size(), 81u) << "the first block after preparation sends everything";
}

TEST (LevelMorphReceiver, TakesEachPassWholeAsASinkWouldTakeItSettingBySetting)
{
    // Stores each delivery as a list of its own, which keeps the boundaries between passes. The
    // settings are copied during the call, and the pointer is not kept.
    struct PassRecorder : LevelMorph::Receiver
    {
        std::vector<Sends> passes;
        void receivePass (const LevelMorph::Setting* settings, int count) override
        {
            Sends pass;
            for (int k = 0; k < count; ++k)
                pass.emplace_back (settings[k].index, settings[k].value);
            passes.push_back (pass);
        }
    };

    LevelMorph bySink, byReceiver;
    Sends current;
    std::vector<Sends> sinkPasses;
    bySink.setSink ([&current] (int index, float value) { current.emplace_back (index, value); });
    PassRecorder recorder;
    byReceiver.setReceiver (&recorder);

    for (auto* morph : { &bySink, &byReceiver })
        morph->prepare (256);

    // Whole zones, blend zones, zone changes, a group change, re-sends and a reset.
    for (int n = 0; n < 600; ++n)
    {
        // The level swings between -60 and 0 dB, up and down once in about 157 steps, so the
        // average crosses thresholds in both directions.
        const float level = -60.0f + 60.0f * std::abs (std::sin ((float) n * 0.02f));
        const int formula = (n / 200) % 2;
        for (auto* morph : { &bySink, &byReceiver })
        {
            if (n % 37 == 0)
                morph->resendIndexesFor (InternalParameterMap::MorphControl::lofiSwitch);
            if (n == 300)
                morph->requestHistoryReset();
            morph->applyLevelMorph (level, formula, 0);
        }
        // A pass that sends nothing leaves no entry here, to match the receiver, which is not
        // called for one.
        if (! current.empty())
            sinkPasses.push_back (current);
        current.clear();
    }

    ASSERT_EQ (recorder.passes.size(), sinkPasses.size()) << "one call per pass that sends anything";
    for (size_t p = 0; p < sinkPasses.size(); ++p)
        EXPECT_EQ (recorder.passes[p], sinkPasses[p]) << "pass " << p;

    // A sink set afterwards replaces the receiver.
    recorder.passes.clear();
    byReceiver.setSink ([&current] (int index, float value) { current.emplace_back (index, value); });
    // 0 dB selects the top zone, whose table goes out whole, so the count is 81 whatever the last
    // zone was.
    byReceiver.fillHistory (0.0f);
    byReceiver.applyLevelMorph (0.0f, 0, 0);
    EXPECT_TRUE (recorder.passes.empty());
    EXPECT_EQ (current.size(), 81u);
}
