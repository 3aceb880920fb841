// The decibel kernels against their scalar expressions, bit for bit, for every instruction set
// this CPU offers and in both denormal modes: random bit patterns, the special values, the
// inputs whose result lies closest to a float rounding boundary, realistic audio values; block
// lengths with odd tails, unaligned and in-place arrays. (All 2^32 inputs are compared by
// QuellmarkKernelCheck in benchmarks/, run by hand.)

#include "ExactBits.h"
#include "engine/dsp/DecibelKernels.h"

#include "DecibelKernelsNearMidpoint.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace DecibelKernels;

float fromBits (std::uint32_t bits)
{
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

/** IEEE denormals, or the denormals-are-zero / flush-to-zero mode processBlock runs in. */
struct DenormalMode
{
    const char* name;
    bool areZero;
};

const DenormalMode denormalModes[] = { { "IEEE denormals", false }, { "denormals are zero", true } };

struct ModeScope
{
    explicit ModeScope (const DenormalMode& mode)
    {
        if (mode.areZero)
            noDenormals = std::make_unique<juce::ScopedNoDenormals>();
    }

    std::unique_ptr<juce::ScopedNoDenormals> noDenormals;
};

// Curves of the gain computer: soft and hard knees, floors, ratio 1, and settings at and beyond
// the edges (a threshold far above or below any level, non-finite settings).
const struct NamedCurve
{
    const char* name;
    CurveSettings settings;
} curves[] = {
    { "soft knee", { -30.0f, 3.0f, 6.0f, -0.75f, -60.0f } },
    { "hard knee", { -20.0f, 0.0f, 0.0f, -0.5f, -60.0f } },
    { "floor -6 dB", { -20.0f, 6.0f, 12.0f, -0.95f, -6.0f } },
    { "floor 0 dB", { -10.0f, 1.0f, 2.0f, -0.8f, 0.0f } },
    { "ratio 1", { -40.0f, 6.0f, 12.0f, 0.0f, -60.0f } },
    { "threshold -800 dB", { -800.0f, 10.0f, 20.0f, -0.5f, -60.0f } },
    { "threshold +800 dB", { 800.0f, 10.0f, 20.0f, -0.5f, -60.0f } },
    { "threshold -infinity", { -std::numeric_limits<float>::infinity(), 3.0f, 6.0f, -0.75f, -60.0f } },
    { "NaN knee", { -30.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), -0.75f, -60.0f } },
};

struct Kernel
{
    std::string name;
    std::function<float (float)> scalar;
    std::function<int (InstructionSet, const float*, float*, int)> block;
    bool transcendental; // goes to the library near rounding boundaries
};

std::vector<Kernel> allKernels()
{
    std::vector<Kernel> kernels {
        { "levels", levelDb, [] (InstructionSet s, const float* in, float* out, int n) { return levelsDb (s, in, out, n); }, true },
        { "gains", gainFromDb, [] (InstructionSet s, const float* in, float* out, int n) { return gainsFromDb (s, in, out, n); }, true },
    };

    for (const auto& curve : curves)
    {
        const auto settings = curve.settings;
        kernels.push_back ({ std::string ("curve, ") + curve.name,
                             [settings] (float level) { return curveTarget (level, settings); },
                             [settings] (InstructionSet s, const float* in, float* out, int n) { return curveTargets (s, in, out, n, settings); },
                             false });
        kernels.push_back ({ std::string ("targets, ") + curve.name,
                             [settings] (float x) { return curveTarget (levelDb (x), settings); },
                             [settings] (InstructionSet s, const float* in, float* out, int n) { return targetsFromSamples (s, in, out, n, settings); },
                             true });
    }

    return kernels;
}

/** A float and its neighbours, a few steps either way. */
void addWithNeighbours (std::vector<float>& values, float centre, int steps = 3)
{
    auto below = centre, above = centre;
    values.push_back (centre);

    for (int i = 0; i < steps; ++i)
    {
        below = std::nextafter (below, -std::numeric_limits<float>::infinity());
        above = std::nextafter (above, std::numeric_limits<float>::infinity());
        values.push_back (below);
        values.push_back (above);
    }
}

std::vector<float> specialValues()
{
    std::vector<float> values;

    for (const float sign : { 1.0f, -1.0f })
    {
        for (const float v : { 0.0f, std::numeric_limits<float>::denorm_min(), FLT_MIN, FLT_MAX, std::numeric_limits<float>::infinity(),
                               1.0f, 0.5f, 2.0f, 0.05f, 20.0f })
            addWithNeighbours (values, sign * v);

        addWithNeighbours (values, sign * std::nextafter (FLT_MIN, 0.0f)); // the largest denormal

        // Exact powers of ten, and the limits of the gain path's ranges (reductions times 0.05).
        for (float power = 10.0f; power <= 1.0e10f; power *= 10.0f)
        {
            addWithNeighbours (values, sign * power, 1);
            addWithNeighbours (values, sign / power, 1);
        }

        for (const float edge : { 46.0f, 37.5f, 38.5f, 39.0f, 40.0f, 45.154f })
            addWithNeighbours (values, sign * edge / 0.05f);
    }

    // NaN with and without payloads, quiet and signalling, of either sign.
    for (const std::uint32_t bits : { 0x7fc00000u, 0xffc00000u, 0x7fc12345u, 0x7f800001u, 0xff812345u, 0x7fffffffu, 0xffffffffu })
        values.push_back (fromBits (bits));

    // The magnitudes at which the curve kernels stop computing levels, and their neighbours.
    for (const auto& curve : curves)
    {
        addWithNeighbours (values, magnitudeBelowKnee (curve.settings), 4);
        addWithNeighbours (values, -magnitudeBelowKnee (curve.settings), 4);
    }

    // Whole dB of level and of reduction.
    for (int db = -120; db <= 20; ++db)
    {
        values.push_back ((float) std::pow (10.0, db / 20.0));
        values.push_back ((float) db);
    }

    return values;
}

std::vector<float> randomBitPatterns (int count, unsigned seed)
{
    std::mt19937 random (seed);
    std::vector<float> values ((size_t) count);

    for (auto& v : values)
        v = fromBits ((std::uint32_t) random());

    return values;
}

/** Values as audio gives them: levels of a decaying sine with noise, smoothed reductions. */
std::vector<float> realisticValues (int count)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> values;

    for (int i = 0; i < count; ++i)
    {
        const float envelope = std::exp (-(float) (i % 4800) / 1200.0f);
        values.push_back (envelope * (0.8f * std::sin ((float) i * 0.0575f) + 0.05f * noise (random)));
        values.push_back (-30.0f * envelope * (0.5f + 0.5f * std::sin ((float) i * 0.001f)));
    }

    return values;
}

std::vector<float> nearMidpointInputs()
{
    std::vector<float> values;

    for (const auto& c : levelsNearMidpoint)
        values.push_back (fromBits (c.inputBits));

    for (const auto& c : gainsNearMidpoint)
        values.push_back (fromBits (c.inputBits));

    return values;
}

std::vector<float> allTestInputs()
{
    auto values = specialValues();

    for (const auto& more : { nearMidpointInputs(), randomBitPatterns (1 << 18, 14), realisticValues (1 << 14) })
        values.insert (values.end(), more.begin(), more.end());

    return values;
}

/** Runs a kernel over inputs (into an array one float off alignment) and counts the outputs
    whose bits differ from the scalar expression's, reporting the first few. */
int countMismatches (const Kernel& kernel, InstructionSet set, const std::vector<float>& inputs)
{
    std::vector<float> storage (inputs.size() + 1);
    float* output = storage.data() + 1;
    kernel.block (set, inputs.data(), output, (int) inputs.size());

    int mismatches = 0;

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const float expected = kernel.scalar (inputs[i]);

        if (bitsOf (output[i]) != bitsOf (expected))
        {
            if (++mismatches <= 5)
                ADD_FAILURE() << "input " << inputs[i] << " (0x" << std::hex << bitsOf (inputs[i]) << "): block 0x"
                              << bitsOf (output[i]) << ", scalar 0x" << bitsOf (expected) << std::dec;
        }
    }

    return mismatches;
}
} // namespace

//==============================================================================
TEST (DecibelKernels, EveryInputGivesTheScalarExpressionsBits)
{
    const auto inputs = allTestInputs();

    for (const auto& mode : denormalModes)
    {
        const ModeScope scope (mode);

        for (const auto set : setsOfThisCpu())
        {
            for (const auto& kernel : allKernels())
            {
                SCOPED_TRACE (kernel.name + ", " + InstructionSets::nameOf (set) + ", " + mode.name);
                EXPECT_EQ (countMismatches (kernel, set, inputs), 0);
            }
        }
    }
}

TEST (DecibelKernels, AnyLengthAlignmentAndTheSameArrayInAndOut)
{
    // Inputs that take every path: ordinary, zero, denormal, NaN, near a rounding boundary.
    auto pool = realisticValues (600);
    const float specials[] = { 0.0f, -0.0f, 1.0e-40f, std::numeric_limits<float>::quiet_NaN(), -1.0e30f,
                               fromBits (levelsNearMidpoint[0].inputBits), fromBits (gainsNearMidpoint[0].inputBits) };

    for (size_t i = 0; i < pool.size(); i += 37)
        pool[i] = specials[(i / 37) % std::size (specials)];

    std::vector<int> lengths;

    for (int n = 0; n <= 40; ++n)
        lengths.push_back (n);

    for (const int n : { 63, 64, 65, 127, 128, 129, 511, 512, 513, 1000 })
        lengths.push_back (n);

    constexpr float guard = 12345.0f;

    for (const auto set : setsOfThisCpu())
    {
        for (const auto& kernel : allKernels())
        {
            SCOPED_TRACE (kernel.name + ", " + InstructionSets::nameOf (set));

            for (const int n : lengths)
            {
                for (int inputOffset = 0; inputOffset < 4; ++inputOffset)
                {
                    // Output offsets 0 .. 3, then the input array itself.
                    for (int outputOffset = 0; outputOffset <= 4; ++outputOffset)
                    {
                        const bool inPlace = outputOffset == 4;
                        std::vector<float> input ((size_t) (n + 8)), output ((size_t) (n + 8), guard);

                        for (int i = 0; i < n; ++i)
                            input[(size_t) (inputOffset + i)] = pool[(size_t) ((i * 7 + n) % (int) pool.size())];

                        const auto original = input;
                        float* in = input.data() + inputOffset;
                        float* out = inPlace ? in : output.data() + outputOffset;

                        kernel.block (set, in, out, n);

                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ (bitsOf (out[i]), bitsOf (kernel.scalar (original[(size_t) (inputOffset + i)])))
                                << "length " << n << ", offsets " << inputOffset << "/" << outputOffset << ", sample " << i;

                        if (inPlace)
                            continue;

                        for (size_t i = 0; i < output.size(); ++i)
                        {
                            if (i < (size_t) outputOffset || i >= (size_t) (outputOffset + n))
                            {
                                ASSERT_EQ (output[i], guard) << "written outside the block: length " << n << ", index " << i;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST (DecibelKernels, ResultsAtARoundingBoundaryAreLeftToTheLibrary)
{
    // Within 64 units of the double's last place of a midpoint between two floats, the
    // polynomial cannot decide the rounding: such inputs must go to the library function.
    const struct
    {
        const char* name;
        const NearMidpoint* cases;
        size_t count;
        int (*block) (InstructionSet, const float*, float*, int) noexcept;
    } tables[] = {
        { "levels", levelsNearMidpoint, std::size (levelsNearMidpoint), levelsDb },
        { "gains", gainsNearMidpoint, std::size (gainsNearMidpoint), gainsFromDb },
    };

    for (const auto set : setsOfThisCpu())
    {
        for (const auto& table : tables)
        {
            SCOPED_TRACE (std::string (table.name) + ", " + InstructionSets::nameOf (set));
            int closeOnes = 0;

            for (size_t i = 0; i < table.count; ++i)
            {
                if (table.cases[i].distance > 64)
                    continue;

                ++closeOnes;
                const float input = fromBits (table.cases[i].inputBits);
                float output = 0.0f;
                EXPECT_EQ (table.block (set, &input, &output, 1), 1) << "input 0x" << std::hex << table.cases[i].inputBits;
            }

            EXPECT_GT (closeOnes, 10);
        }
    }
}

TEST (DecibelKernels, ShortcutsGiveExactResultsWithoutTheLibrary)
{
    for (const auto set : setsOfThisCpu())
    {
        if (set == InstructionSet::scalar)
            continue;

        SCOPED_TRACE (InstructionSets::nameOf (set));

        // A reduction of exactly 0 dB, of either sign, gives exactly 1.
        std::vector<float> zeros (515, 0.0f), gains (515);

        for (size_t i = 0; i < zeros.size(); i += 3)
            zeros[i] = -0.0f;

        EXPECT_EQ (gainsFromDb (set, zeros.data(), gains.data(), (int) zeros.size()), 0);

        for (const auto gain : gains)
            ASSERT_EQ (bitsOf (gain), bitsOf (1.0f));

        // Magnitudes below the knee's start, denormals and zeros included, give the target of a
        // curve of 0: 0 dB, or the floor when the floor lies above 0.
        for (const auto& curve : curves)
        {
            const float bound = magnitudeBelowKnee (curve.settings);

            if (! (bound > FLT_MIN))
                continue;

            std::vector<float> quiet { 0.0f, -0.0f, 1.0e-40f, std::nextafter (bound, 0.0f), -std::nextafter (bound, 0.0f), bound * 0.5f };
            quiet.resize (77, bound * 0.25f);
            std::vector<float> targets (quiet.size());

            EXPECT_EQ (targetsFromSamples (set, quiet.data(), targets.data(), (int) quiet.size(), curve.settings), 0) << curve.name;

            for (size_t i = 0; i < quiet.size(); ++i)
                ASSERT_EQ (bitsOf (targets[i]), bitsOf (curveTarget (levelDb (quiet[i]), curve.settings))) << curve.name << ", " << i;
        }
    }
}

TEST (DecibelKernels, TheKneeMagnitudeLiesJustBelowTheKneesStart)
{
    for (const auto& curve : curves)
    {
        SCOPED_TRACE (curve.name);
        const auto& s = curve.settings;
        const float bound = magnitudeBelowKnee (s);

        if (! std::isfinite (s.thresholdDb) || ! std::isfinite (s.halfKneeWidthDb))
        {
            EXPECT_EQ (bound, 0.0f);
            continue;
        }

        const double kneeStartDb = (double) s.thresholdDb - (double) s.halfKneeWidthDb;

        if (kneeStartDb < -750.0 || kneeStartDb > 770.0)
            continue; // beyond the float range of magnitudes: 0, or every finite magnitude

        const double boundDb = 20.0 * std::log10 ((double) bound);
        EXPECT_LT (boundDb, kneeStartDb - 0.008);
        EXPECT_GT (boundDb, kneeStartDb - 0.01);
        EXPECT_LE (levelDb (bound) - s.thresholdDb, -s.halfKneeWidthDb);
    }
}

TEST (DecibelKernels, TheWidestAvailableInstructionSetIsChosen)
{
    EXPECT_TRUE (InstructionSets::cpuSupports (InstructionSet::scalar));

#if defined(__x86_64__) || defined(_M_X64)
    EXPECT_TRUE (InstructionSets::cpuSupports (InstructionSet::sse2));
#endif

    const auto sets = setsOfThisCpu();
    EXPECT_EQ (InstructionSets::inForce(), sets.back());
}

TEST (DecibelKernels, CrestFactorTimesGiveTheScalarExpressionsBits)
{
    // The detector states as the crest-factor detector meets them (peak at or above the mean,
    // both decaying towards 0 in silence), and states no signal gives: zeros, denormals,
    // infinities, NaN, a peak below its mean. Every length up to a few vectors, and long runs.
    std::mt19937_64 random (15);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    const double specials[] = { 0.0, -0.0, 4.9e-324, 1.0e-310, std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(), 1.0e300, 1.0e-300, -1.0 };

    constexpr int count = 200000;
    std::vector<double> peaks (count), means (count);

    for (int i = 0; i < count; ++i)
    {
        const double mean = std::pow (10.0, -12.0 * unit (random)) * unit (random);
        const double peak = mean * (1.0 + 40.0 * unit (random) * unit (random));
        peaks[(size_t) i] = i % 101 == 3 ? specials[(size_t) (i / 101) % std::size (specials)] : peak;
        means[(size_t) i] = i % 103 == 5 ? specials[(size_t) (i / 103) % std::size (specials)] : (i % 7 == 0 ? peak * 1.5 : mean);
    }

    const auto bitsOfDouble = [] (double value)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    };

    for (const auto set : setsOfThisCpu())
    {
        SCOPED_TRACE (InstructionSets::nameOf (set));

        for (const int length : { 0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, count })
        {
            std::vector<double> crests ((size_t) length + 1, 7.0), attacks ((size_t) length + 1, 7.0), releases ((size_t) length + 1, 7.0);
            crestFactorTimes (set, peaks.data(), means.data(), length, 0.05, 1.0, crests.data(), attacks.data(), releases.data());

            for (int i = 0; i < length; ++i)
            {
                double c2 = peaks[(size_t) i] / means[(size_t) i];

                if (! (c2 > 0.0))
                    c2 = 0.0;

                const double attack = c2 > 0.0 ? 2.0 * (0.05 / c2) : 0.0;
                const double release = c2 > 0.0 ? 2.0 * (1.0 / c2) - attack : 0.0;

                ASSERT_EQ (bitsOfDouble (crests[(size_t) i]), bitsOfDouble (c2)) << "sample " << i << " of " << length;
                ASSERT_EQ (bitsOfDouble (attacks[(size_t) i]), bitsOfDouble (attack)) << "sample " << i << " of " << length;
                ASSERT_EQ (bitsOfDouble (releases[(size_t) i]), bitsOfDouble (release)) << "sample " << i << " of " << length;
            }

            // Nothing written past the end.
            EXPECT_EQ (crests[(size_t) length], 7.0);
            EXPECT_EQ (attacks[(size_t) length], 7.0);
            EXPECT_EQ (releases[(size_t) length], 7.0);
        }
    }
}
