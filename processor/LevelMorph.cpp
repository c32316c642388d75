#include "LevelMorph.h"

#include "Decibels.h"

#include "MorphSnapshots.h"

#include <cmath>

namespace
{
    constexpr int zonesPerGroup = 5;

    // The history spans 16 blocks of 1024 samples, shrinking sub-linearly for larger blocks.
    constexpr double referenceBlockSize = 1024.0;
    constexpr double referenceLength = 16.0;
    constexpr double lengthExponent = 0.8;

    // Until preparation tells the block size, the history holds this many levels.
    constexpr size_t initialHistoryLength = 8;

    float channelLevelDb (const double* samples, int numSamples) noexcept
    {
        double sumOfSquares = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sumOfSquares += samples[i] * samples[i];

        const double rms = std::sqrt (sumOfSquares / numSamples);
        return (float) decibels::dbOfGain (rms);
    }

    void addIndex (std::uint64_t& low, std::uint64_t& high, int index) noexcept
    {
        if (index < 64)
            low |= std::uint64_t (1) << index;
        else
            high |= std::uint64_t (1) << (index - 64);
    }

    /** The number of the lowest set bit of a word that is not 0. */
    int lowestSetBit (std::uint64_t bits) noexcept
    {
#if defined(__GNUC__) || defined(__clang__)
        return __builtin_ctzll (bits);
#else
        return juce::countNumberOfBits ((juce::uint64) ((bits & (~bits + 1)) - 1));
#endif
    }

    using WholePass = std::array<InternalParameterMap::Setting, MorphSnapshots::numIndexes>;

    /** Every table's settings as a pass of a whole zone sends them, made once and shared: such a
        pass hands them over as they stand instead of copying 81 values a block. The first call
        (LevelMorph's constructor, never the audio thread) makes them. */
    const std::array<WholePass, MorphSnapshots::numTables>& wholePasses()
    {
        static const auto passes = [] {
            std::array<WholePass, MorphSnapshots::numTables> made {};
            for (int table = 0; table < MorphSnapshots::numTables; ++table)
                for (int i = 0; i < MorphSnapshots::numIndexes; ++i)
                    made[(size_t) table][(size_t) i] = { i, MorphSnapshots::value (table, i) };
            return made;
        }();
        return passes;
    }

    /** sum + first[0] + first[1] + ... in this order, one addition after another as a plain loop
        would do them; eight to a pass, as the history of a small block size holds hundreds of
        levels. */
    float addInOrder (float sum, const float* first, const float* last) noexcept
    {
        const float* x = first;
        const float* const lastEight = first + (last - first) / 8 * 8;
        for (; x != lastEight; x += 8)
            sum = sum + x[0] + x[1] + x[2] + x[3] + x[4] + x[5] + x[6] + x[7];
        for (; x != last; ++x)
            sum += *x;
        return sum;
    }

    /** Calls send (index) for every bit set in the word, lowest first; bit k stands for index
        firstIndex + k. */
    template <typename Send>
    void forEachSetBit (std::uint64_t bits, int firstIndex, Send&& send)
    {
        for (; bits != 0; bits &= bits - 1)
            send (firstIndex + lowestSetBit (bits));
    }
}

LevelMorph::LevelMorph()
    : history (initialHistoryLength, 0.0f)
{
    using namespace MorphSnapshots;

    wholePasses();

    for (int table = 0; table < numTables; ++table)
    {
        auto& differs = differsFromTableBelow[(size_t) table];
        if (table % tablesPerGroup == 0)
            continue;

        for (int i = 0; i < numIndexes; ++i)
            if (value (table, i) != value (table - 1, i))
                addIndex (differs.low, differs.high, i);
    }
}

void LevelMorph::setSink (Sink newSink)
{
    sink = std::move (newSink);
    receiver = nullptr;
}

void LevelMorph::setReceiver (Receiver* newReceiver) noexcept
{
    receiver = newReceiver;
    sink = nullptr;
}

//==============================================================================
int LevelMorph::historyLengthFor (int blockSize) noexcept
{
    const double size = juce::jmax (1, blockSize);
    return (int) (referenceLength * std::pow (referenceBlockSize / size, lengthExponent));
}

void LevelMorph::prepare (int maximumBlockSize)
{
    history.assign ((size_t) historyLengthFor (maximumBlockSize), 0.0f);
    oldest = 0;
    lastAverage = 0.0f;
    lastZoneKey = -1;
    resetPending.store (false);
}

void LevelMorph::zeroHistory() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    oldest = 0;
}

void LevelMorph::fillHistory (float levelDb) noexcept
{
    std::fill (history.begin(), history.end(), levelDb);
    oldest = 0;
}

std::vector<float> LevelMorph::getHistory() const
{
    std::vector<float> inOrder (history.begin() + (std::ptrdiff_t) oldest, history.end());
    inOrder.insert (inOrder.end(), history.begin(), history.begin() + (std::ptrdiff_t) oldest);
    return inOrder;
}

//==============================================================================
void LevelMorph::requestHistoryReset() noexcept
{
    resetPending.store (true);
}

void LevelMorph::resendIndex (int index) noexcept
{
    if (! InternalParameterMap::isValidIndex (index))
        return;

    if (index < 64)
        resendLow.fetch_or (std::uint64_t (1) << index);
    else
        resendHigh.fetch_or (std::uint64_t (1) << (index - 64));
}

void LevelMorph::resendIndexesFor (InternalParameterMap::MorphControl control) noexcept
{
    for (const int index : InternalParameterMap::indexesFor (control))
        resendIndex (index);
}

//==============================================================================
float LevelMorph::blockLevelDb (const juce::AudioBuffer<double>& block) noexcept
{
    const int numSamples = block.getNumSamples();

    if (block.getNumChannels() < 1 || numSamples < 1)
        return decibels::floorDb;

    const float left = channelLevelDb (block.getReadPointer (0), numSamples);

    // A mono block is as loud as its one channel.
    if (block.getNumChannels() < 2)
        return left;

    const float right = channelLevelDb (block.getReadPointer (1), numSamples);
    return (left + right) * 0.5f;
}

LevelMorph::Blend LevelMorph::blendFor (float s, int group) noexcept
{
    using namespace MorphSnapshots;

    group = juce::jlimit (0, numGroups - 1, group);
    const auto& t = thresholds[(size_t) group];
    const auto table = [group] (int n) { return tableFor (group, n); };

    if (s >= t[0])
        return { 4, table (3), table (3), 0.0f };
    if (s >= t[1])
        return { 3, table (3), table (2), (s - t[1]) / (t[0] - t[1]) };
    if (s >= t[2])
        return { 2, table (2), table (1), (s - t[2]) / (t[1] - t[2]) };
    if (s >= t[3])
        return { 1, table (1), table (0), (s - t[3]) / (t[2] - t[3]) };
    if (s < t[3])
        return { 0, table (0), table (0), 0.0f };

    return {};
}

//==============================================================================
void LevelMorph::applyLevelMorph (const juce::AudioBuffer<double>& block, int formula, int speed)
{
    if (block.getNumChannels() < 1 || block.getNumSamples() < 1)
        return;

    applyLevelMorph (blockLevelDb (block), formula, speed);
}

void LevelMorph::applyLevelMorph (float levelDb, int formula, int speed)
{
    if (history.empty())
        return;

    // The flags are rarely raised: a plain load finds them down without a locked exchange.
    if (resetPending.load (std::memory_order_relaxed) && resetPending.exchange (false))
    {
        zeroHistory();
        lastZoneKey = -1;
    }

    history[oldest] = levelDb;
    // A step round the ring without a division.
    if (++oldest == history.size())
        oldest = 0;

    sendForAverage (formula, speed);
}

void LevelMorph::sendSettingsForHistory (int formula, int speed)
{
    if (! history.empty())
        sendForAverage (formula, speed);
}

void LevelMorph::sendForAverage (int formula, int speed)
{
    const float* const levels = history.data();
    const float sum = addInOrder (addInOrder (0.0f, levels + oldest, levels + history.size()), levels, levels + oldest);

    lastAverage = sum / (float) history.size();

    const int group = MorphSnapshots::groupFor (formula, speed);
    const auto blend = blendFor (lastAverage, group);

    if (blend.zone < 0)
        return;

    const int zoneKey = group * zonesPerGroup + blend.zone;
    const bool sendAll = blend.isWhole() || zoneKey != lastZoneKey;
    lastZoneKey = zoneKey;

    const auto low = resendLow.load (std::memory_order_relaxed) != 0 ? resendLow.exchange (0) : std::uint64_t (0);
    const auto high = resendHigh.load (std::memory_order_relaxed) != 0 ? resendHigh.exchange (0) : std::uint64_t (0);

    if (receiver == nullptr && ! sink)
        return;

    if (blend.isWhole())
    {
        deliver (wholePasses()[(size_t) blend.upperTable].data(), MorphSnapshots::numIndexes);
        return;
    }

    // A blend zone lies between neighbouring tables of one group, so what moves with the blend
    // is the upper table's difference from the one below it.
    jassert (blend.lowerTable == blend.upperTable - 1);
    const auto& moving = differsFromTableBelow[(size_t) blend.upperTable];
    const std::uint64_t all = ~std::uint64_t (0);
    int count = 0;

    const auto add = [this, &blend, &count] (int i) {
        const float a = MorphSnapshots::value (blend.upperTable, i);
        const float b = MorphSnapshots::value (blend.lowerTable, i);
        passSettings[(size_t) count++] = { i, b + (a - b) * blend.fraction };
    };

    constexpr int highIndexes = MorphSnapshots::numIndexes - 64;
    forEachSetBit (sendAll ? all : (moving.low | low), 0, add);
    forEachSetBit ((sendAll ? all : (moving.high | high)) & ((std::uint64_t (1) << highIndexes) - 1), 64, add);

    if (count > 0)
        deliver (passSettings.data(), count);
}

void LevelMorph::deliver (const Setting* settings, int count)
{
    if (receiver != nullptr)
    {
        receiver->receivePass (settings, count);
        return;
    }

    for (int k = 0; k < count; ++k)
        sink (settings[k].index, settings[k].value);
}
