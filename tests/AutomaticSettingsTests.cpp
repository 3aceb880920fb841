// The automatic settings: attack and release from the crest factor, threshold from the input
// level, knee and ratio from the threshold, and the make-up gain estimate.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

void useAutomaticTimes (ProcessorHarness& h)
{
    h.useAdvancedInterface();
    h.set ("autoAttack", 1.0f);
    h.set ("autoRelease", 1.0f);
}

void chooseFourTimes (ProcessorHarness& h)
{
    h.set ("os4X", 1.0f);
    h.process (h.blockSize, constant (0.0f));
    ASSERT_EQ (h.processor.compressor.getOversamplerFactor(), 4);
}
} // namespace

//==============================================================================
TEST (AutomaticTimes, FollowTheCrestFactorOfTheInput)
{
    const struct
    {
        const char* name;
        std::function<float (int, int)> signal;
        bool fourTimes;
        double meanAttack, meanRelease;
        float attack, release;
        double tolerance;
    } cases[] = {
        // A sine: crest factor squared close to 2.
        { "sine", sine (48000.0, 0.5f, 1000.0), false, 0.05, 0.95, 0.05f, 0.95f, 0.02 },
        // A square wave: its magnitude is constant, crest factor squared 1.
        { "square", square (0.5f, 100), false, 0.1, 1.9, 0.1f, 1.9f, 1.0e-6 },
        // Oversampled at 4x: the same times (the analysis runs on the base-rate signal), and the
        // gain computer's coefficients those of the oversampled rate.
        { "sine at 4x", sine (48000.0, 0.5f, 1000.0), true, 0.05, 0.95, 0.05f, 0.95f, 0.02 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;
        useAutomaticTimes (h);

        if (c.fourTimes)
        {
            chooseFourTimes (h);
            h.set ("oversampling", 1.0f);
        }

        const auto signal = h.makeSignal (3 * 48000, c.signal);
        h.processInBlocks (signal, { 512 });

        const auto& crest = h.processor.compressor.crestFactorDetector;
        const auto& stage = h.processor.compressor.reductionStage;

        EXPECT_NEAR (crest.meanAttackSeconds, c.meanAttack, c.meanAttack * c.tolerance);
        EXPECT_NEAR (crest.meanReleaseSeconds, c.meanRelease, c.meanRelease * c.tolerance);
        EXPECT_NEAR (stage.attackSeconds, c.attack, c.attack * c.tolerance);
        EXPECT_NEAR (stage.releaseSeconds, c.release, c.release * c.tolerance);

        const auto factor = c.fourTimes ? 4.0f : 1.0f;
        EXPECT_EQ (stage.attackCoefficient, timeConstantCoefficient (48000.0f, stage.attackSeconds, factor));
        EXPECT_EQ (stage.releaseCoefficient, timeConstantCoefficient (48000.0f, stage.releaseSeconds, factor));
    }
}

TEST (AutomaticTimes, UntilASignalIsHeardTheTimesAreThoseOfASine)
{
    // Digital silence after a prepare has no crest factor: the times stay those of a sine
    // (50 ms and 950 ms), not 0, which would make the first beats follow the waveform.
    ProcessorHarness h;
    useAutomaticTimes (h);

    for (int block = 0; block < 5; ++block)
        h.process (512, constant (0.0f));

    const auto& crest = h.processor.compressor.crestFactorDetector;
    EXPECT_FALSE (crest.timesSeeded);
    EXPECT_EQ (crest.smoothedAttackSeconds, 0.05);
    EXPECT_EQ (crest.smoothedReleaseSeconds, 0.95);
    EXPECT_FLOAT_EQ (h.processor.compressor.reductionStage.attackSeconds, 0.05f);
    EXPECT_FLOAT_EQ (h.processor.compressor.reductionStage.releaseSeconds, 0.95f);
}

TEST (AutomaticTimes, TheFirstSignalSetsTheTimesAndLaterOnesArriveTwoCellsLaterByOneTenth)
{
    // Cells of 512 samples at 48 kHz: a cell is analysed alongside the next one, and its times
    // are in force from the cell after that.
    ProcessorHarness h;
    useAutomaticTimes (h);
    const auto& stage = h.processor.compressor.reductionStage;
    const auto& crest = h.processor.compressor.crestFactorDetector;
    ASSERT_EQ (h.processor.compressor.grid.cellLength(), 512);

    for (int block = 0; block < 3; ++block)
        h.process (512, constant (0.0f));

    h.process (512, constant (0.5f)); // analysed in the next cell, in force in the one after
    h.process (512, sine (48000.0, 0.5f, 1000.0));
    EXPECT_FLOAT_EQ (stage.attackSeconds, 0.05f);
    const auto firstMean = crest.meanAttackSeconds;
    EXPECT_NEAR (firstMean, 0.1, 1.0e-9); // a constant: crest factor 1
    EXPECT_TRUE (crest.timesSeeded);

    // The first analysis of a signal sets the times...
    h.process (512, sine (48000.0, 0.5f, 1000.0, 512));
    EXPECT_FLOAT_EQ (stage.attackSeconds, (float) firstMean);
    const auto secondMean = crest.meanAttackSeconds;
    EXPECT_NE (secondMean, firstMean);

    // ... and from then on each cell is smoothed in by one tenth, two cells after it.
    h.process (512, sine (48000.0, 0.5f, 1000.0, 1024));
    EXPECT_FLOAT_EQ (stage.attackSeconds, (float) (0.1 * secondMean + 0.9 * firstMean));
}

TEST (AutomaticTimes, TheAnalysisCoversWholeCellsWhateverTheBlocks)
{
    // Two cells of a constant in blocks of 100 and 37 samples: after the second cell, the
    // analysis of the first has read all 512 of its samples, as a detector given that cell.
    ProcessorHarness h;
    useAutomaticTimes (h);

    const auto signal = h.makeSignal (1024, [] (int, int i) { return i < 512 ? 0.25f : 0.5f; });
    h.processInBlocks (signal, { 100, 37 });

    CrestFactorDetector reference;
    reference.prepare ({ 48000.0, 512, 2 });
    const std::vector<float> quarter (512, 0.25f);
    reference.process (quarter.data(), 512);

    const auto& crest = h.processor.compressor.crestFactorDetector;
    EXPECT_EQ (crest.meanAttackSeconds, reference.meanAttackSeconds);
    EXPECT_EQ (crest.smoothedReleaseSeconds, reference.smoothedReleaseSeconds);
    EXPECT_EQ (crest.peakSquaredState, reference.peakSquaredState);
}

TEST (AutomaticTimes, TheSwitchesApplyTheTimesFromTheNextBlock)
{
    ProcessorHarness h;
    h.useAdvancedInterface();

    for (int block = 0; block < 40; ++block)
        h.process (512, sine (48000.0, 0.5f, 1000.0, block * 512));

    const auto& stage = h.processor.compressor.reductionStage;
    const auto& crest = h.processor.compressor.crestFactorDetector;
    EXPECT_NEAR (stage.attackSeconds, 0.001f, 1.0e-6f); // still the "attack" parameter

    h.set ("autoAttack", 1.0f);
    h.set ("autoRelease", 1.0f);
    EXPECT_NEAR (stage.attackSeconds, 0.001f, 1.0e-6f); // nothing changes between blocks

    // The next block starts with the times of the analysis so far.
    const auto attack = (float) (crest.smoothedAttackSeconds * 1000.0) / 1000.0f;
    const auto release = (float) (crest.smoothedReleaseSeconds * 1000.0) / 1000.0f;
    h.process (512, sine (48000.0, 0.5f, 1000.0, 40 * 512));

    EXPECT_FLOAT_EQ (stage.attackSeconds, attack);
    EXPECT_FLOAT_EQ (stage.releaseSeconds, release);
}

//==============================================================================
TEST (CrestFactor, AConstantSignalGivesTheLongestTimes)
{
    CrestFactorDetector detector;
    detector.prepare ({ 48000.0, 512, 2 });

    const std::vector<float> constantSignal (512, 0.3f);

    for (int block = 0; block < 300; ++block)
        detector.process (constantSignal.data(), 512);

    EXPECT_NEAR (detector.crestFactorSquared, 1.0, 1.0e-12);
    EXPECT_NEAR (detector.meanAttackSeconds, 0.1, 1.0e-9);
    EXPECT_NEAR (detector.meanReleaseSeconds, 1.9, 1.0e-9);
    EXPECT_NEAR (detector.smoothedAttackSeconds, 0.1, 1.0e-9);
    EXPECT_NEAR (detector.smoothedReleaseSeconds, 1.9, 1.0e-9);
}

TEST (CrestFactor, AnEmptyAnalysisChangesNothing)
{
    CrestFactorDetector detector;
    detector.prepare ({ 48000.0, 0, 2 });
    detector.smoothedAttackSeconds = 0.02;
    detector.smoothedReleaseSeconds = 0.3;

    detector.process (nullptr, 0);

    EXPECT_EQ (detector.smoothedAttackSeconds, 0.02);
    EXPECT_EQ (detector.smoothedReleaseSeconds, 0.3);
    EXPECT_TRUE (std::isfinite (detector.meanAttackSeconds));
}

TEST (CrestFactor, NonFiniteSamplesLeaveTheStatesFinite)
{
    for (const float bad : { notANumber, infinity, -infinity })
    {
        SCOPED_TRACE (bad);
        CrestFactorDetector detector;
        detector.prepare ({ 48000.0, 512, 2 });

        std::vector<float> block (512);

        const auto fillWithSine = [&] (int blockIndex)
        {
            for (int i = 0; i < 512; ++i)
                block[(size_t) i] = std::abs (0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (blockIndex * 512 + i) / 48000.0));
        };

        fillWithSine (0);
        detector.process (block.data(), 512);

        std::fill (block.begin(), block.end(), bad);
        detector.process (block.data(), 512);

        block[0] = bad; // also as the first sample of a block that would seed the detectors
        detector.peakSquaredState = 0.0;
        detector.meanSquareState = 0.0;
        detector.process (block.data(), 512);

        EXPECT_TRUE (std::isfinite (detector.peakSquaredState));
        EXPECT_TRUE (std::isfinite (detector.meanSquareState));
        EXPECT_TRUE (std::isfinite (detector.smoothedAttackSeconds));
        EXPECT_TRUE (std::isfinite (detector.smoothedReleaseSeconds));

        for (int blockIndex = 1; blockIndex < 300; ++blockIndex)
        {
            fillWithSine (blockIndex);
            detector.process (block.data(), 512);
        }

        EXPECT_NEAR (detector.smoothedAttackSeconds, 0.05, 0.001);
        EXPECT_NEAR (detector.smoothedReleaseSeconds, 0.95, 0.02);
    }
}

//==============================================================================
TEST (AutomaticThreshold, FollowsTheInputLevelOnAStep)
{
    // 100 blocks of silence, then a steady -20 dB square wave. The smoother starts at 0 dB and
    // moves along ramps of one second (48000 samples); a ramp towards the same level runs on.
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("autoThreshold", 1.0f);

    const auto clampThreshold = [] (double level) { return juce::jlimit (-45.0, -8.0, level); };
    constexpr double samplesPerBlock = 512.0, rampSamples = 48000.0;

    for (int block = 1; block <= 100; ++block)
    {
        h.process (512, constant (0.0f));
        const auto level = block == 1 ? 0.0 : -100.0 * juce::jmin (1.0, samplesPerBlock * (block - 2) / rampSamples);
        ASSERT_NEAR (h.processor.compressor.reductionStage.thresholdDb, clampThreshold (level), 1.0e-3) << "silent block " << block;
    }

    EXPECT_EQ (h.processor.compressor.reductionStage.thresholdDb, -45.0f);

    for (int block = 1; block <= 120; ++block)
    {
        h.process (512, square (0.1f, 64));
        const auto level = block == 1 ? -100.0 : -100.0 + 80.0 * juce::jmin (1.0, samplesPerBlock * (block - 2) / rampSamples);
        ASSERT_NEAR (h.processor.compressor.reductionStage.thresholdDb, clampThreshold (level), 1.0e-3) << "loud block " << block;
    }

    EXPECT_NEAR (h.processor.compressor.reductionStage.thresholdDb, -20.0f, 1.0e-3f);
}

TEST (AutomaticThreshold, CellPeaksInDecibelsWithAFloor)
{
    ProcessorHarness h;
    auto& compressor = h.processor.compressor;

    const struct
    {
        float peak, expectedDb;
    } cases[] = { { 0.5f, -6.0206f }, { 0.1f, -20.0f }, { 1.0f, 0.0f }, { 0.000001f, -100.0f }, { 0.0f, -100.0f }, { 2.0f, 6.0206f } };

    h.useAdvancedInterface();

    for (const auto& c : cases)
    {
        compressor.cellPeak = c.peak;
        compressor.advanceLevelFollower (512);
        EXPECT_NEAR (compressor.levelSmoother.getTargetValue(), c.expectedDb, 1.0e-4f) << c.peak;
    }
}

TEST (AutomaticThreshold, ManualThresholdWhileTheSmootherRunsOn)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("threshold", -33.0f);

    for (int block = 0; block < 10; ++block)
        h.process (512, constant (0.5f));

    EXPECT_FLOAT_EQ (h.processor.compressor.reductionStage.thresholdDb, -33.0f);
    EXPECT_LT (h.processor.compressor.levelSmoother.getCurrentValue(), 0.0f);

    h.set ("autoThreshold", 1.0f);
    h.process (512, constant (0.5f));
    EXPECT_EQ (h.processor.compressor.reductionStage.thresholdDb, -8.0f); // still near 0 dB: held at -8
}

TEST (AutomaticThreshold, ANonFinitePeakCountsAsTheFloor)
{
    for (const float bad : { infinity, -infinity, notANumber })
    {
        SCOPED_TRACE (bad);
        ProcessorHarness h;
        h.useAdvancedInterface();
        h.set ("autoThreshold", 1.0f);

        for (int block = 0; block < 200; ++block)
            h.process (512, square (0.1f, 64));

        auto block = h.makeSignal (512, square (0.1f, 64));
        block.setSample (0, 100, bad);
        h.process (block);

        // An infinite peak counts as the floor. (A NaN sample does not make the peak, which
        // is measured over magnitudes, NaN: that block counts at its finite peak.)
        auto& smoother = h.processor.compressor.levelSmoother;

        if (std::isinf (bad))
        {
            EXPECT_EQ (smoother.getTargetValue(), -100.0f);
        }

        for (int i = 0; i < 200; ++i)
        {
            h.process (512, square (0.1f, 64));
            ASSERT_TRUE (std::isfinite (h.processor.compressor.reductionStage.thresholdDb));
            ASSERT_TRUE (std::isfinite (smoother.getCurrentValue()));
        }

        EXPECT_NEAR (h.processor.compressor.reductionStage.thresholdDb, -20.0f, 0.1f);
    }
}

//==============================================================================
TEST (AutomaticKnee, KneeAndRatioFollowTheThreshold)
{
    const struct
    {
        float thresholdDb, kneeDb, ratio;
    } cases[] = {
        { -60.0f, 60.0f, 20.0f },    { -45.0f, 45.25f, 15.25f },        { -30.0f, 30.5f, 10.5f },
        { -15.0f, 15.75f, 5.75f },   { -8.0f, 8.866665f, 3.533333f },   { 0.0f, 1.0f, 1.0f },
    };

    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("autoKnee", 1.0f);
    const auto& stage = h.processor.compressor.reductionStage;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.thresholdDb);
        h.set ("threshold", c.thresholdDb);
        h.process (64, constant (0.0f));

        EXPECT_NEAR (stage.kneeWidthDb, c.kneeDb, 1.0e-4f);
        EXPECT_NEAR (stage.halfKneeWidthDb, c.kneeDb * 0.5f, 1.0e-4f);
        EXPECT_NEAR (stage.ratio, c.ratio, 1.0e-4f);
        EXPECT_FLOAT_EQ (stage.slope, 1.0f / stage.ratio - 1.0f);
    }

    EXPECT_EQ (stage.slope, 0.0f); // threshold 0 dB: no compression at all
}

TEST (AutomaticKnee, TheSwitchTakesEffectWithTheNextBlock)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("threshold", -30.0f);
    h.set ("knee", 6.0f);
    h.set ("ratio", 2.0f);
    h.process (64, constant (0.0f));

    const auto& stage = h.processor.compressor.reductionStage;
    h.set ("autoKnee", 1.0f);
    EXPECT_FLOAT_EQ (stage.kneeWidthDb, 6.0f);

    h.process (64, constant (0.0f));
    EXPECT_NEAR (stage.kneeWidthDb, 30.5f, 1.0e-4f);
    EXPECT_NEAR (stage.ratio, 10.5f, 1.0e-4f);

    h.set ("autoKnee", 0.0f);
    EXPECT_NEAR (stage.kneeWidthDb, 30.5f, 1.0e-4f);

    h.process (64, constant (0.0f));
    EXPECT_FLOAT_EQ (stage.kneeWidthDb, 6.0f);
    EXPECT_FLOAT_EQ (stage.ratio, 2.0f);
}

//==============================================================================
TEST (AutomaticMakeup, WorkedExamples)
{
    const struct
    {
        float attackMs, releaseMs, thresholdDb, ratio, floorDb, mix, kneeDb, expectedDb, tolerance;
    } cases[] = {
        { 1.0f, 100.0f, -15.0f, 5.0f, -60.0f, 1.0f, 12.0f, 4.7957f, 1.0e-3f },
        { 1.0f, 100.0f, -15.0f, 5.0f, -60.0f, 0.5f, 12.0f, 4.7957f * 0.5f, 1.0e-3f }, // halved at mix 0.5
        { 2.0f, 30.0f, -20.0f, 5.0f, -6.0f, 0.5f, 12.0f, 2.7299f, 1.0e-3f },         // limited by the floor
        { 1.0f, 100.0f, -3.0f, 1.0f, -60.0f, 1.0f, 12.0f, 0.0f, 0.0f },               // too little compression
        { 0.1f, 10.0f, -30.0f, 4.0f, -60.0f, 1.0f, 1.0f, 8.8125f, 1.0e-4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "threshold " << c.thresholdDb << ", mix " << c.mix);
        ProcessorHarness h;
        h.useAdvancedInterface();
        h.set ("attack", c.attackMs);
        h.set ("release", c.releaseMs);
        h.set ("threshold", c.thresholdDb);
        h.set ("ratio", c.ratio);
        h.set ("limitGr", c.floorDb);
        h.set ("mix", c.mix);
        h.set ("knee", c.kneeDb);
        h.process (64, constant (0.0f));

        EXPECT_NEAR (h.processor.compressor.computeAutoMakeupDb(), c.expectedDb, c.tolerance);
    }
}

TEST (AutomaticMakeup, TheOutputStageAppliesTheEstimate)
{
    // Blocks as long as the 20 ms ramp: from the second block on the stage holds the make-up.
    ProcessorHarness h (48000.0, 960);
    h.useAdvancedInterface();
    h.set ("attack", 0.1f);
    h.set ("release", 10.0f);
    h.set ("threshold", -30.0f);
    h.set ("ratio", 4.0f);
    h.set ("knee", 1.0f);
    h.set ("makeup", 1.0f);

    h.process (960, constant (0.001f));
    const auto output = h.process (960, constant (0.001f));
    const auto gain = juce::Decibels::decibelsToGain (h.processor.compressor.computeAutoMakeupDb());
    EXPECT_NEAR (gain, juce::Decibels::decibelsToGain (8.8125f), 1.0e-3f);

    for (int i = 0; i < 960; ++i)
        ASSERT_NEAR (output.getSample (0, i), 0.001f * gain, 1.0e-9f) << i;
}

TEST (AutomaticMakeup, TheSimpleInterfaceReadsItsOwnKneeAndMix)
{
    ProcessorHarness h;
    h.set ("presetChoicesSmallUI", 2.0f); // "Kick Drum": ratio 5, attack 8 ms, release 100 ms
    h.process (64, constant (0.0f));
    h.process (64, constant (0.0f));

    auto& compressor = h.processor.compressor;
    const auto estimate = compressor.computeAutoMakeupDb();
    EXPECT_GT (estimate, 0.0f);

    h.set ("knee", 60.0f);
    h.set ("mix", 0.2f);
    EXPECT_EQ (compressor.computeAutoMakeupDb(), estimate);

    h.set ("kneeSmallUI", 60.0f);
    const auto kneeFactorAt12 = (11.0f / 59.0f) * 0.29999995f + 1.0f;
    EXPECT_NEAR (compressor.computeAutoMakeupDb(), estimate / kneeFactorAt12 * 1.29999995f, 1.0e-4f);
}
