#include "TapeEngineDefaults.h"

namespace
{
    // Room for the settings the engine may grow into; only the first 65 are defined.
    constexpr int reservedEntries = 104;

    juce::Array<float> makeTapeEngineDefaults()
    {
        juce::Array<float> values;
        values.ensureStorageAllocated (reservedEntries);
        values.addArray ({
            80.0f,       // 0  detection high-pass, Hz
            0.0f,        // 1
            0.0f,        // 2
            0.0f,        // 3  dry share of the output
            0.0f,        // 4  0: input gain applied
            0.0f,        // 5
            0.0f,        // 6
            0.0f,        // 7  detector threshold, dB
            4.11f,       // 8  detector ratio
            0.004042f,   // 9  detector attack, s
            0.081f,      // 10 detector release, s
            6.0f,        // 11 detector range, dB
            0.04f,       // 12 detector knee, dB
            0.0f,        // 13
            1.0f,        // 14 dynamic saturation on
            0.023f,      // 15 band 0 amount
            60.0f,       // 16 band 0 frequency, Hz
            0.0f,        // 17 band 1 amount
            18230.0f,    // 18 band 1 frequency, Hz
            1.0f,        // 19 automatic release
            0.0f,        // 20 automatic attack
            1.90735e-6f, // 21 output trim, dB
            0.0f,        // 22
            0.0f,        // 23
            0.0f,        // 24
            0.0f,        // 25 band 2 amount
            19.0f,       // 26 band 2 frequency, Hz
            0.033f,      // 27 band 3 amount
            949.0f,      // 28 band 3 frequency, Hz
            1.0f,        // 29
            1.0f,        // 30 band 0 mode (1: added band)
            1.0f,        // 31 band 1 mode
            2.0f,        // 32 band 2 mode
            0.0f,        // 33 band 3 mode (0: shelf)
            0.0f,        // 34 limiter threshold, dB
            0.0035f,     // 35 harmonics amount
            3.2f,        // 36 envelope time base
            0.0f,        // 37 0: limiter on
            0.0f,        // 38 detector mode (0: compressor)
            0.0f,        // 39
            1.0f,        // 40
            0.0f,        // 41
            0.0f,        // 42
            1.0f,        // 43 band 0 on
            1.0f,        // 44 band 1 on
            0.0f,        // 45 band 2 on
            1.0f,        // 46 band 3 on
            0.0f,        // 47
            0.0f,        // 48
            0.0f,        // 49
            0.0f,        // 50
            25.0f,       // 51 tape drive
            -6.9f,       // 52 automatic attack scale
            5.6f,        // 53 automatic release scale
            -1.9f,       // 54 input gain, dB
            1.9f,        // 55 output gain, dB
            0.0f,        // 56 0: end of chain in standard order
            0.0f,        // 57 0: detection high-pass
            0.0f,        // 58
            1.0f,        // 59 1: harmonics on the mixed output
            0.0f,        // 60 0: saturator DC trackers at 3 Hz
            97.0f,       // 61
            1.0f,        // 62 random attack re-timing
            0.0f,        // 63 random release re-timing
            1.0f         // 64
        });
        return values;
    }
}

const juce::Array<float> tapeEngineDefaults = makeTapeEngineDefaults();
