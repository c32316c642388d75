// The host-facing shell: identity, buses, block paths, bypass and its delay.
#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "ProcessorHelpers.h"
#include "ChainProbe.h"
#include "TestSignals.h"

namespace
{
    using processortest::prepared;
    using processortest::processed;
    using processortest::setParameter;

    // Despite its name this returns noise. Neighbouring samples differ, so a delay that is off by
    // even one sample shows up in the bypass tests. The arguments change places on the way:
    // testsignals::noise takes the length first and the channel count second.
    juce::AudioBuffer<double> impulses (int channels, int length)
    {
        auto b = testsignals::noise (length, channels, 0.5, 7);
        return b;
    }
}

TEST (ProcessorShell, AnswersTheHostsQuestions)
{
    // The processor is built directly and never prepared, so every answer below has to hold
    // straight after construction.
    PluginProcessor p;
    EXPECT_EQ (p.getName(), "K507 VQH Tape");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
    // The text depends on the machine running the test, so only its presence is checked.
    EXPECT_TRUE (p.osName.isNotEmpty());
}

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereoBuses)
{
    PluginProcessor p;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Input and output must match and also be mono or stereo: the 5.1 and LCR pairs match and are
    // still refused, as is a stereo output whose input is disabled.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::disabled(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorShell, ReportsModulationLatencyOnlyWhileModulationIsOnAndFlangeOff)
{
    struct Case
    {
        double rate;
        int expected;
    };
    // The expected figures are 0.0011 times the rate, cut down to a whole sample: 48.51 gives 48,
    // 52.8 gives 52 and 105.6 gives 105. Rounding to nearest would fail all three.
    for (const auto& c : { Case { 44100.0, 48 }, Case { 48000.0, 52 }, Case { 96000.0, 105 } })
    {
        auto p = prepared (c.rate, 512);
        EXPECT_EQ (p->getLatencySamples(), c.expected) << c.rate;
        setParameter (*p, ids::flange, 1.0f);
        EXPECT_EQ (p->getLatencySamples(), 0) << c.rate;
        // Flange goes back off first, so that the zero checked next can come only from the
        // modulation switch.
        setParameter (*p, ids::flange, 0.0f);
        setParameter (*p, ids::modulationSwitch, 0.0f);
        EXPECT_EQ (p->getLatencySamples(), 0) << c.rate;
    }
}

// With Bypass on the host hears the input, delayed by exactly the reported latency while the
// modulation is on, for blocks shorter and longer than the delay, through both bypass routes.
TEST (ProcessorShell, BypassDelaysTheDryBlockByTheReportedLatency)
{
    struct Case
    {
        double rate;
        int blockSize;
        bool modulationOn;
        bool hostBypass;
    };
    const Case cases[] = {
        { 44100.0, 16, true, false },
        { 44100.0, 512, true, false },
        { 48000.0, 7, true, false },
        { 48000.0, 1024, true, true },
        { 96000.0, 64, true, false },
        { 96000.0, 33, true, true },
        { 44100.0, 16, false, false },
        { 48000.0, 512, false, true },
    };

    for (const auto& c : cases)
    {
        auto p = prepared (c.rate, c.blockSize);
        if (! c.modulationOn)
            setParameter (*p, ids::modulationSwitch, 0.0f);
        // With hostBypass set the Bypass parameter stays off and the flag given to processed
        // selects the other route, so each case exercises one route alone.
        if (! c.hostBypass)
            setParameter (*p, ids::bypass, 1.0f);

        // Read after the switches are set, because turning modulation off drops the latency to 0.
        const int latency = p->getLatencySamples();
        EXPECT_EQ (latency, c.modulationOn ? (int) (0.0011 * c.rate) : 0);

        const auto input = impulses (2, 2000);
        const auto output = processed (*p, input, c.blockSize, c.hostBypass);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                // Until the delay has filled, the output is silence. At 48000 with blocks of 7 the
                // latency is 52, so input sample 0 comes out at sample 52, in the eighth block,
                // and the delayed signal has to survive several calls. The comparison is exact, so
                // bypass may not scale or round the samples.
                const double expected = i >= latency ? input.getSample (ch, i - latency) : 0.0;
                ASSERT_EQ (output.getSample (ch, i), expected)
                    << "rate " << c.rate << " block " << c.blockSize << " channel " << ch << " sample " << i;
            }
    }
}

TEST (ProcessorShell, BypassWorksInMono)
{
    auto p = prepared (48000.0, 128, 1);
    setParameter (*p, ids::bypass, 1.0f);
    const auto input = impulses (1, 1000);
    const auto output = processed (*p, input, 128);
    const int latency = p->getLatencySamples();
    ASSERT_EQ (latency, 52);
    // Starts at the latency, which also keeps the input index from going negative; the first 52
    // output samples are not compared here.
    for (int i = latency; i < input.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i - latency));
}

TEST (ProcessorShell, EmptyBlocksLeaveTheBufferAlone)
{
    // Both sample types go through both the normal and the bypassed call with two channels of zero
    // samples. The main point is that all four calls return.
    auto p = prepared (44100.0, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> f (2, 0);
    juce::AudioBuffer<double> d (2, 0);
    p->processBlock (f, midi);
    p->processBlock (d, midi);
    p->processBlockBypassed (f, midi);
    p->processBlockBypassed (d, midi);
    EXPECT_EQ (f.getNumSamples(), 0);
    EXPECT_EQ (d.getNumSamples(), 0);
}

TEST (ProcessorShell, FloatAndDoublePathsAgree)
{
    for (bool bypass : { false, true })
    {
        // Processing leaves state behind, such as the bypass delay, so each precision gets its own
        // freshly prepared processor.
        auto pf = prepared (48000.0, 300);
        auto pd = prepared (48000.0, 300);
        setParameter (*pf, ids::bypass, bypass ? 1.0f : 0.0f);
        setParameter (*pd, ids::bypass, bypass ? 1.0f : 0.0f);

        const auto inputD = testsignals::noise (3000, 2, 0.8, 3);
        juce::AudioBuffer<float> inputF (2, inputD.getNumSamples());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < inputD.getNumSamples(); ++i)
                inputF.setSample (c, i, (float) inputD.getSample (c, i));
        // The double input is rebuilt from the rounded float samples. Feeding the original noise
        // would give the two paths slightly different inputs and break the exact comparison below.
        juce::AudioBuffer<double> inputDFromFloat (2, inputD.getNumSamples());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < inputD.getNumSamples(); ++i)
                inputDFromFloat.setSample (c, i, inputF.getSample (c, i));

        // The chain's random sources start alike in both.
        pf->freezeRandomSources();
        const auto outF = processed (*pf, inputF, 300);
        pd->freezeRandomSources();
        const auto outD = processed (*pd, inputDFromFloat, 300);
        // The double result is rounded to float once before comparing, so the float path must
        // match it to the last bit of a float.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < inputD.getNumSamples(); ++i)
                ASSERT_EQ (outF.getSample (c, i), (float) outD.getSample (c, i)) << c << " " << i;
    }
}

TEST (ProcessorShell, FloatPathHandlesBlocksLargerThanPrepared)
{
    // Prepared for 64 samples but handed 4096 in a single call, 64 times as many. Only finite
    // output is required, not the delay.
    auto p = prepared (44100.0, 64);
    setParameter (*p, ids::bypass, 1.0f);
    auto input = testsignals::noise (4096, 2, 0.5, 11);
    juce::AudioBuffer<float> block (2, 4096);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            block.setSample (c, i, (float) input.getSample (c, i));
    juce::MidiBuffer midi;
    p->processBlock (block, midi);
    EXPECT_TRUE (testsignals::allFinite (block));
}

TEST (ProcessorShell, ConversionHelpersKeepEveryValue)
{
    juce::AudioBuffer<float> f (2, 5);
    const float values[] = { 0.0f, -0.0f, 1.0e-30f, -0.75f, 3.0e4f };
    // The second channel holds twice the first one's values, -1.5 against -0.75 for example, so
    // swapped or duplicated channels are noticed.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5; ++i)
            f.setSample (c, i, values[i] * (c + 1));

    // A double can hold every float exactly, so the trip there and back must return equal values
    // without any tolerance.
    const auto d = toDoubleBuffer (f);
    ASSERT_EQ (d.getNumChannels(), 2);
    ASSERT_EQ (d.getNumSamples(), 5);
    const auto back = toFloatBuffer (d);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (d.getSample (c, i), (double) f.getSample (c, i));
            EXPECT_EQ (back.getSample (c, i), f.getSample (c, i));
        }
}
