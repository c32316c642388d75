// The IIR step against the difference equation summed term by term in the toolkit's order: the
// results must be identical, not merely close, for every order the program uses.
#include <gtest/gtest.h>

#include <vector>

#include "TestSignals.h"
#include "stk/Iir.h"
#include "stk/StkContext.h"

// Runs a filter built fresh for each coefficient set next to a reference that keeps its whole
// input and output history, and compares the two with exact equality after each sample. The second
// test takes the plain tick() as its baseline and holds the fixed-size step to it over a whole
// run. Floating-point sums depend on the order of their terms, so the reference adds in a set
// order: oldest input term down to the newest, then oldest output term down to the newest.
TEST (Iir, TickEqualsTheDifferenceEquationBitForBit)
{
    struct Case
    {
        std::vector<double> b, a;
    };
    // The sizes of b and a also differ here: 3/1 has no feedback at all, and 1/4 has feedback
    // reaching further back than its input terms.
    const Case cases[] = {
        { { 0.3 }, { 1.0 } },
        { { 0.0022, 0.0 }, { 1.0, -0.9978 } },
        { { 0.0144, 0.1237, 0.0132 }, { 1.0, -1.7567, 0.9081 } },
        { { 0.25, 0.5, 0.25, 0.1, -0.05, 0.01 }, { 1.0, -0.63, -1.16, 0.77, 0.34, -0.15 } },
        { { 2.8e-05, 0.0032, 0.0123, 0.0178, 0.0119, 0.0035, 0.00034, 6.7e-06 },
          { 1.0, 0.27, -2.35, -0.476, 1.858, 0.308, -0.481, -0.0772 } },
        { { 1.0, -2.0, 1.0 }, { 1.0 } },
        { { 0.5 }, { 1.0, -0.5, 0.25, -0.125 } },
    };

    StkContext context;
    const auto input = testsignals::noise (2000, 1, 0.8);

    for (const auto& tc : cases)
    {
        stk::Iir iir (context);
        iir.setCoefficients (tc.b, tc.a);
        iir.setGain (0.7);

        std::vector<double> x, y;
        for (int n = 0; n < input.getNumSamples(); ++n)
        {
            // The newest sample goes to the front, so x[i] is the input i samples ago. The gain is
            // applied before storing, so it scales the input terms only.
            x.insert (x.begin(), 0.7 * input.getSample (0, n));
            double expected = 0.0;
            for (size_t i = tc.b.size() - 1; i > 0; --i)
                expected += tc.b[i] * (i < x.size() ? x[i] : 0.0);
            expected += tc.b[0] * x[0];
            // y does not hold the current output yet, so the output i samples ago is y[i - 1]. For
            // the 1/4 case at n = 1 this adds just 0.5 * y[0].
            for (size_t i = tc.a.size() - 1; i > 0; --i)
                expected += -tc.a[i] * (i - 1 < y.size() ? y[i - 1] : 0.0);
            y.insert (y.begin(), expected);

            ASSERT_EQ (iir.tick (input.getSample (0, n)), expected) << tc.b.size() << "/" << tc.a.size() << " at " << n;
        }
        EXPECT_EQ (iir.lastOut(), y.front());
    }
}

TEST (Iir, TickOfSizeEqualsTickBitForBit)
{
    // The unrolled step for the sizes the echo lines use, and a filter whose sizes differ from
    // the ones asked for (it must fall back to tick()).
    StkContext context;
    const auto input = testsignals::noise (3000, 1, 0.8, 4);
    // Each call builds its own filter, so both runs of a comparison start from the same state.
    const auto run = [&] (const std::vector<double>& b, const std::vector<double>& a, auto&& step) {
        stk::Iir iir (context);
        iir.setCoefficients (b, a);
        iir.setGain (0.9);
        std::vector<double> out;
        for (int n = 0; n < input.getNumSamples(); ++n)
            out.push_back (step (iir, input.getSample (0, n)));
        return out;
    };
    const auto plain = [] (stk::Iir& f, double x) { return f.tick (x); };

    const std::vector<double> b8 { 2.8e-05, 0.0032, 0.0123, 0.0178, 0.0119, 0.0035, 0.00034, 6.7e-06 };
    const std::vector<double> a8 { 1.0, 0.27, -2.35, -0.476, 1.858, 0.308, -0.481, -0.0772 };
    const std::vector<double> b6 { 0.25, 0.5, 0.25, 0.1, -0.05, 0.01 }, a6 { 1.0, -0.63, -1.16, 0.77, 0.34, -0.15 };
    const std::vector<double> b3 { 0.0144, 0.1237, 0.0132 }, a3 { 1.0, -1.7567, 0.9081 };
    const std::vector<double> b2 { 0.0022, 0.0 }, a2 { 1.0, -0.9978 };

    EXPECT_EQ (run (b8, a8, [] (stk::Iir& f, double x) { return f.tickOfSize<8, 8> (x); }), run (b8, a8, plain));
    EXPECT_EQ (run (b6, a6, [] (stk::Iir& f, double x) { return f.tickOfSize<6, 6> (x); }), run (b6, a6, plain));
    EXPECT_EQ (run (b3, a3, [] (stk::Iir& f, double x) { return f.tickOfSize<3, 3> (x); }), run (b3, a3, plain));
    EXPECT_EQ (run (b2, a2, [] (stk::Iir& f, double x) { return f.tickOfSize<2, 2> (x); }), run (b2, a2, plain));
    EXPECT_EQ (run (b3, a3, [] (stk::Iir& f, double x) { return f.tickOfSize<8, 8> (x); }), run (b3, a3, plain));
}
