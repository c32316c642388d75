// Every building block at every supported rate and at the extreme block sizes: finite input
// (loud bursts, silence, tiny values) never gives a NaN or an infinity.
#include <gtest/gtest.h>

#include <memory>

#include "BWLimiter.h"
#include "BandDetector.h"
#include "DynamicsDetector.h"
#include "EnvelopeFollower.h"
#include "FractionalDelay.h"
#include "GainRamp.h"
#include "LatencyBuffer.h"
#include "MSmoother.h"
#include "ModBiquad.h"
#include "OnePoleHP.h"
#include "OnePoleLP.h"
#include "TestSignals.h"
#include "stk/DelayL.h"
#include "stk/Iir.h"
#include "stk/Noise.h"
#include "stk/SineWave.h"

using namespace testsignals;

namespace
{
    /** One block at a time, in place; `block` counts the blocks so settings can move. */
    struct Stage
    {
        // Stages are owned and destroyed through std::unique_ptr<Stage>, so the destructor must be
        // virtual for the captured processors to be released.
        virtual ~Stage() = default;
        virtual void process (juce::AudioBuffer<double>& buffer, int block) = 0;
    };

    // Calls fn for each sample, with the whole block of channel 0 before that of channel 1. A
    // processor with memory therefore needs one instance per channel, picked by c, unless it is
    // meant to see the two blocks one after the other.
    template <typename Fn>
    struct PerSample : Stage
    {
        explicit PerSample (Fn f) : fn (std::move (f)) {}
        void process (juce::AudioBuffer<double>& buffer, int block) override
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, fn (c, buffer.getSample (c, i), block));
        }
        // Held by value: the lambda's shared_ptr captures keep the processors alive as long as the
        // stage exists.
        Fn fn;
    };

    // Deduces Fn from the argument, which is needed because a lambda's type cannot be written out.
    template <typename Fn>
    std::unique_ptr<Stage> perSample (Fn f)
    {
        return std::make_unique<PerSample<Fn>> (std::move (f));
    }

    // For processors that take a whole buffer; fn handles all channels itself.
    template <typename Fn>
    struct PerBlock : Stage
    {
        explicit PerBlock (Fn f) : fn (std::move (f)) {}
        void process (juce::AudioBuffer<double>& buffer, int block) override { fn (buffer, block); }
        Fn fn;
    };

    template <typename Fn>
    std::unique_ptr<Stage> perBlock (Fn f)
    {
        return std::make_unique<PerBlock<Fn>> (std::move (f));
    }

    using Factory = std::function<std::unique_ptr<Stage> (StkContext&, const juce::dsp::ProcessSpec&)>;

    // Builds a filter with extreme settings and moves them at every block. The shared_ptr is
    // captured by the lambda, so the filter outlives this function.
    std::unique_ptr<Stage> modBiquad (int type, const juce::dsp::ProcessSpec& spec)
    {
        auto f = std::make_shared<ModBiquad> (type);
        // At a rate of 22050 Hz half the rate is 11025 Hz, so 18000 Hz asks for a frequency the
        // filter cannot represent.
        f->setFrequency (18000.0f, 40.0f);
        f->setQ (12.0, 0.3);
        f->setGain (8.0, 0.05);
        f->prepare (spec);
        return perBlock ([f] (auto& b, int block) {
            // Block 0 gives -1.2, block 4 gives 0 and block 8 gives 1.2, then the cycle restarts.
            // A run with blocks of 8192 samples has only a few blocks and stays among the negative
            // offsets.
            const float o = (float) ((block % 9) - 4) * 0.3f; // offsets from -1.2 to 1.2
            // The two arguments get opposite signs, so the two settings move apart rather than
            // together.
            f->setFrequencyOffsets (o, -o);
            f->setQOffsets (o * 0.5f, o);
            f->setGainOffsets (-o, o * 0.5f);
            f->process (b);
        });
    }

    // Returns names with factories, not finished processors: nothing is built until a factory is
    // called with a context and a spec, so each rate and block size starts from fresh state. To
    // add a processor to the sweep, append an entry here.
    std::vector<std::pair<const char*, Factory>> stages()
    {
        std::vector<std::pair<const char*, Factory>> list;

        // The type is captured by value because the factory runs long after this loop variable is
        // gone.
        for (int type : { 1, 3, 4, 5, 7, 8 })
            list.push_back ({ "ModBiquad", [type] (StkContext&, const auto& spec) { return modBiquad (type, spec); } });

        list.push_back ({ "GainRamp", [] (StkContext&, const auto&) {
                             auto r = std::make_shared<GainRamp>();
                             r->setGain (2.0f);
                             // The targets cycle through 0, 1.5, 3 and 4.5, so the ramp keeps
                             // moving, both up and down to zero.
                             return perBlock ([r] (auto& b, int block) { r->setTargetGain ((float) (block % 4) * 1.5f); r->process (b); });
                         } });

        list.push_back ({ "LatencyBuffer", [] (StkContext&, const auto& spec) {
                             auto l = std::make_shared<LatencyBuffer>();
                             l->prepare (spec);
                             // 0.0011 s is not a whole number of samples at the rates swept: 48.51
                             // at 44100 Hz and 52.8 at 48000 Hz.
                             l->setLatencySeconds (0.0011f);
                             return perBlock ([l] (auto& b, int) { l->process (b); });
                         } });

        list.push_back ({ "FractionalDelay", [] (StkContext&, const auto& spec) {
                             // One line per channel, since the wrapper finishes channel 0's block
                             // before it starts channel 1's.
                             auto d = std::make_shared<std::array<FractionalDelay, 2>>();
                             for (auto& line : *d)
                                 line.prepare (spec, 0.2);
                             return perSample ([d] (int c, double x, int block) {
                                 (*d)[(size_t) c].setDelayMs ((float) (block % 5) * 60.0f);
                                 (*d)[(size_t) c].process (x);
                                 return x;
                             });
                         } });

        list.push_back ({ "DelayL", [] (StkContext& context, const auto& spec) {
                             auto d = std::make_shared<std::vector<std::unique_ptr<stk::DelayL>>>();
                             for (int c = 0; c < 2; ++c)
                             {
                                 d->push_back (std::make_unique<stk::DelayL> (context, 10.0, 4095));
                                 d->back()->prepare (spec);
                                 d->back()->glide = true;
                                 // Half a second is 11025 samples at 22050 Hz and 96000 at 192
                                 // kHz, well beyond the 4095 given to the constructor, so the
                                 // maximum is raised after construction.
                                 d->back()->setMaximumDelay ((unsigned long) (0.5 * spec.sampleRate));
                             }
                             return perSample ([d] (int c, double x, int block) {
                                 (*d)[(size_t) c]->setDelayTarget (1.0 + (block % 3) * 700.5);
                                 return (*d)[(size_t) c]->tick (x);
                             });
                         } });

        list.push_back ({ "Iir", [] (StkContext& context, const auto& spec) {
                             auto k = ModBiquad::makeLowPass (spec.sampleRate, 3000.0, 0.9);
                             auto f = std::make_shared<std::vector<std::unique_ptr<stk::Iir>>>();
                             for (int c = 0; c < 2; ++c)
                             {
                                 f->push_back (std::make_unique<stk::Iir> (context));
                                 // makeLowPass() returns six coefficients in one array; the first
                                 // three go into one list and the last three into the other, in
                                 // the same order.
                                 f->back()->setCoefficients ({ k[0], k[1], k[2] }, { k[3], k[4], k[5] });
                             }
                             return perSample ([f] (int c, double x, int) { return (*f)[(size_t) c]->tick (x); });
                         } });

        list.push_back ({ "SineWave", [] (StkContext& context, const auto&) {
                             auto s = std::make_shared<stk::SineWave> (context);
                             // 21000 Hz lies above half the rate at 22050 Hz, so there the
                             // oscillator advances by almost a full cycle per sample.
                             s->setFrequency (21000.0);
                             return perSample ([s] (int, double x, int) { return x * s->tick(); });
                         } });

        list.push_back ({ "Noise", [] (StkContext& context, const auto&) {
                             auto n = std::make_shared<stk::Noise> (context);
                             // The noise is added to the input, so in the silent stretch it is
                             // tested alone.
                             return perSample ([n] (int, double x, int) { return x + n->tick(); });
                         } });

        list.push_back ({ "OnePoleLP+HP", [] (StkContext& context, const auto&) {
                             auto lp = std::make_shared<OnePoleLP> (context);
                             auto hp = std::make_shared<OnePoleHP> (context);
                             lp->setCutoff (20.0);
                             hp->setCutoff (15000.0);
                             // Channel 0 tests the low-pass at a very low cutoff and channel 1 the
                             // high-pass at a very high one, which exceeds half the rate at 22050
                             // Hz.
                             return perSample ([lp, hp] (int c, double x, int) { return c == 0 ? lp->process (x) : (double) hp->process (x); });
                         } });

        list.push_back ({ "MSmoother", [] (StkContext&, const auto& spec) {
                             // One smoother serves both channels, so its input jumps from the end
                             // of channel 0's block to the start of channel 1's.
                             auto s = std::make_shared<MSmoother>();
                             s->prepare (spec);
                             s->setSpeed (0.1);
                             return perSample ([s] (int, double x, int) { return s->process (x); });
                         } });

        list.push_back ({ "EnvelopeFollower", [] (StkContext&, const auto& spec) {
                             // The second follower is switched to peak level while the first keeps
                             // its construction setting, so the two channels cover two kinds of
                             // level.
                             auto f = std::make_shared<std::array<EnvelopeFollower, 2>>();
                             for (auto& e : *f)
                                 e.prepare (spec);
                             (*f)[1].setLevelType (EnvelopeFollower::peakLevel);
                             return perSample ([f] (int c, double x, int) { return (*f)[(size_t) c].processSample (x); });
                         } });

        list.push_back ({ "DynamicsDetector::processSample", [] (StkContext&, const auto& spec) {
                             auto d = std::make_shared<DynamicsDetector>();
                             d->prepare (spec);
                             return perSample ([d] (int c, double x, int block) {
                                 // The lambda runs per sample, so in every third block the
                                 // settings are written again for each sample of channel 0.
                                 // Channel 1 then runs with the values channel 0 left behind.
                                 if (c == 0 && block % 3 == 0)
                                 {
                                     // Each setting has its own period, so combinations vary.
                                     // Block 0 gives mode 0, -30 dB, ratio 1, no knee and a range
                                     // of 6 dB; block 3 gives mode 1, -27 dB, ratio 4, a 9 dB knee
                                     // and a range of 9 dB.
                                     d->mode = block % 2;
                                     d->thresholdDb = -30.0 + block % 20;
                                     d->ratio = 1.0 + block % 7;
                                     d->kneeDb = (block % 4) * 3.0;
                                     d->rangeDb = 6.0 + block % 30;
                                     d->randomAttack = true;
                                     d->randomRelease = true;
                                     // The fields are assigned directly, so update() comes after
                                     // the last of them.
                                     d->update();
                                 }
                                 bool hit;
                                 return d->processSample (c, x, x, hit);
                             });
                         } });

        list.push_back ({ "DynamicsDetector::process", [] (StkContext&, const auto& spec) {
                             auto d = std::make_shared<DynamicsDetector>();
                             d->prepare (spec);
                             d->thresholdDb = -40.0;
                             d->ratio = 8.0;
                             // An attack of zero is the edge case for a coefficient derived from a
                             // time.
                             d->attackMs = 0.0;
                             d->update();
                             return perBlock ([d] (auto& b, int) {
                                 // The AudioBlock refers to the buffer's own samples, so replacing
                                 // in the context changes b and the finite check sees the result.
                                 juce::dsp::AudioBlock<double> block (b);
                                 d->process (juce::dsp::ProcessContextReplacing<double> (block));
                             });
                         } });

        list.push_back ({ "CrestFactorAnalyser", [] (StkContext&, const auto& spec) {
                             auto d = std::make_shared<DynamicsDetector>();
                             d->prepare (spec);
                             return perBlock ([d] (auto& b, int) {
                                 auto& crest = d->envelope.crest;
                                 crest.process (b.getReadPointer (0), b.getNumSamples());
                                 // The analyser yields times, not audio, so they are multiplied
                                 // into the channel to bring them under the finite check. NaN
                                 // times zero is still NaN, so a bad value shows up even in the
                                 // silent stretch.
                                 b.applyGain (0, 0, b.getNumSamples(), crest.getAverageAttack() + crest.getAverageRelease());
                                 // The measured times are converted from seconds to milliseconds
                                 // and fed back as envelope times. The coefficients that follow
                                 // from them are checked through channel 1.
                                 d->envelope.setAttackTime (2.0 * crest.getAverageAttack() * 1000.0);
                                 d->envelope.setReleaseTime (crest.getAverageRelease() * 1000.0);
                                 b.applyGain (1, 0, b.getNumSamples(), d->envelope.getAttackCoefficient() + d->envelope.getReleaseCoefficient());
                             });
                         } });

        list.push_back ({ "BWLimiter", [] (StkContext&, const auto& spec) {
                             auto l = std::make_shared<BWLimiter>();
                             l->thresholdDb = -6.0;
                             l->releaseMs = 3.0;
                             // Here the settings and update() come before prepare(), whereas the
                             // DynamicsDetector entries prepare first.
                             l->update();
                             l->prepare (spec);
                             return perBlock ([l] (auto& b, int) { l->process (b); });
                         } });

        for (int mode : { 0, 1, 2 })
            list.push_back ({ "BandDetector", [mode] (StkContext&, const auto& spec) {
                                 auto d = std::make_shared<std::array<BandDetector, 2>>();
                                 for (auto& det : *d)
                                 {
                                     // Only the follower inside the detector takes the spec; the
                                     // detector's own settings are plain fields followed by
                                     // update().
                                     det.follower.prepare (spec);
                                     det.thresholdDb = -30.0;
                                     det.ratio = 4.0;
                                     det.kneeDb = 6.0;
                                     det.mode = mode;
                                     det.update();
                                 }
                                 // getGain() returns a factor, which is multiplied into the sample
                                 // so that a bad gain reaches the output.
                                 return perSample ([d] (int c, double x, int) { return x * (*d)[(size_t) c].getGain (x); });
                             } });

        return list;
    }

    /** Noise with loud bursts, a stretch of silence, tiny values and DC. */
    juce::AudioBuffer<double> hardInput (int n)
    {
        auto b = noise (n, 2, 1.0, 5);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                // Regions of 1500 samples repeat every 7500: 0 to 1499 is plain noise, 1500 to
                // 2999 is 100 times louder, 3000 to 4499 is silent, 4500 to 5999 is tiny and 6000
                // to 7499 is constant. Silence follows the burst directly, so processors decay
                // from their highest level. The square of a value near 1e-300 underflows to zero,
                // which tests divisions and logarithms of a level.
                const int region = (i / 1500) % 5;
                if (region == 1)
                    b.setSample (c, i, 100.0 * b.getSample (c, i));
                else if (region == 2)
                    b.setSample (c, i, 0.0);
                else if (region == 3)
                    b.setSample (c, i, 1.0e-300 * b.getSample (c, i));
                else if (region == 4)
                    b.setSample (c, i, 0.5);
            }
        return b;
    }
}

TEST (FiniteOutputSweep, EveryBlockAtEveryRateAndBlockSize)
{
    // The length covers the five regions more than twice and is not a multiple of 7, 512 or 8192,
    // so those runs end in a shorter block.
    constexpr int length = 20000;
    const auto input = hardInput (length);

    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        for (int blockSize : { 1, 7, 512, 8192 })
        {
            const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockSize, 2 };

            for (const auto& [name, make] : stages())
            {
                // Declared before the stage, so it is destroyed after it; processors built from
                // the context can rely on it for their whole life. The rate is set before make()
                // because factories may construct and tune objects straight from the context.
                StkContext context;
                context.setSampleRate (rate);
                auto stage = make (context, spec);
                // Stages work in place, so each gets its own copy of the shared input.
                auto b = input;
                int block = 0;
                // The counter rises once per block and drives the moving settings, so they follow
                // the same sequence in each run.
                processInBlocks (b, blockSize, [&] (auto& view) { stage->process (view, block++); });
                ASSERT_TRUE (allFinite (b)) << name << " at " << rate << " Hz, block " << blockSize;
            }
        }
    }
}
