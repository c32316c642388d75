#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/**
    The tape echo's output clipper: every sample is limited to +/- the ceiling, and positive
    samples inside the knee (from ceiling - knee/2 to ceiling + knee/2, in dB) follow a quadratic
    curve from the knee's lower edge up to the ceiling instead of the hard corner. Negative
    samples always meet the hard limit.

    With the echo's settings (ceiling -3 dB, knee 3 dB): 0.5 passes, 0.7 gives about 0.6708, 0.8
    about 0.7048, 1.0 and above the ceiling 0.7079; -0.7 passes and -1.0 gives -0.7079.

    Threads: the settings are plain members for the owner's thread; process() runs on the audio
    thread and never allocates.
*/
class MClipper
{
public:
    MClipper() = default;

    /** Stores the process spec (the clipper keeps no state). */
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept { this->spec = spec; }

    /** Clips every sample of every channel in place. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** One sample through the clip curve. */
    double clip (double e) const noexcept;

    /** Clip level in dB. */
    double ceilingDb = 0.0;
    /** Width of the soft knee in dB. */
    double kneeDb = 10.0;
    /** Quadratic knee on (true) or a hard limit only. */
    bool softKnee = true;

private:
    struct Curve
    {
        double ceiling, lower, upper;
    };

    Curve makeCurve() const noexcept;
    /** makeCurve() for process(), made again only when a setting differs from the last one it
        was made for (it takes three powers of ten). */
    const Curve& curveForSettings() noexcept;
    static double clip (double e, const Curve& curve, bool knee) noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    Curve madeCurve {};
    double madeCeilingDb = 0.0, madeKneeDb = 0.0;
    bool curveMade = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MClipper)
};
