// The gain computer on its own: static curve, floor, smoothing, coefficients, deepest reduction.

#include "engine/dsp/ReductionStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// Used both as a release time, where it must yield a release coefficient of exactly 0, and as one
// of the non-finite detector samples.
constexpr float infinity = std::numeric_limits<float>::infinity();

// Converts decibels to a linear amplitude in double and rounds once to float: -20 dB gives 0.1, 0
// dB gives 1.
float linearFromDb (float db)
{
    return (float) std::pow (10.0, db / 20.0);
}

/** A 48 kHz stage whose smoothing follows its target at once (coefficients 1), so that what it
    renders is its static curve with the floor applied. */
struct InstantStage : testing::Test
{
    // Zero attack and release times give coefficients of 1, as CoefficientsAt48kHz checks through
    // timeConstantCoefficient, so a single sample lands on the target; the -60 dB floor lies well
    // below the reductions these tests expect.
    void SetUp() override
    {
        stage.prepare (48000.0);
        stage.setAttackMs (0.0f);
        stage.setReleaseMs (0.0f);
        stage.reductionLimitDb = -60.0f;
    }

    void configure (float thresholdDb, float kneeDb, float ratio)
    {
        stage.setThreshold (thresholdDb);
        stage.setKneeWidth (kneeDb);
        stage.setRatio (ratio);
    }

    // Zeroing the smoothed state before each probe keeps one level's result from carrying into the
    // next, so the one rendered sample is the static target for that level alone, in negative
    // decibels.
    float reductionAt (float levelDb)
    {
        const float detector = linearFromDb (levelDb);
        float reduction = 0.0f;
        stage.smoothedReductionDb = 0.0f;
        stage.renderReductionDb (&detector, &reduction, 1);
        return reduction;
    }

    ReductionStage stage;
};

/** A hard knee at -20 dB, 4:1, 1 ms attack, 100 ms release, floor -60 dB, at 48 kHz. */
void setUpHardKneeAtMinus20 (ReductionStage& stage)
{
    stage.prepare (48000.0);
    stage.setThreshold (-20.0f);
    stage.setKneeWidth (0.0f);
    // Ratio 4 gives a slope of -0.75, so a steady 0 dB detector settles at 20 × -0.75 = -15 dB,
    // the value the deepest-reduction tests wait for.
    stage.setRatio (4.0f);
    stage.setAttackMs (1.0f);
    stage.setReleaseMs (100.0f);
    stage.reductionLimitDb = -60.0f;
}
} // namespace

TEST_F (InstantStage, StaticCurveBelowInsideAndAboveTheKnee)
{
    configure (-20.0f, 12.0f, 4.0f);
    EXPECT_FLOAT_EQ (stage.slope, -0.75f);
    EXPECT_FLOAT_EQ (stage.halfKneeWidthDb, 6.0f);

    // Inside the knee the expected target is slope × (level − lower edge)² / (2 × knee); at the
    // upper edge, -14 dB, that is -0.75 × 144 / 24 = -4.5, equal to the straight line slope ×
    // (level − threshold) = -0.75 × 6, so the two pieces join without a step.
    const struct
    {
        float levelDb, expectedDb;
    } cases[] = {
        { -60.0f, 0.0f },      // far below
        { -26.0f, 0.0f },      // lower knee edge
        { -23.0f, -0.28125f }, // -0.75 * 0.5 * 3 * 3 / 12
        { -20.0f, -1.125f },   // at the threshold: -0.75 * 0.5 * 6 * 6 / 12
        { -14.0f, -4.5f },     // upper knee edge, meets the straight part
        { -10.0f, -7.5f },     // above the knee: 10 * -0.75
        { 0.0f, -15.0f },
    };

    // The tolerance allows for float rounding in the decibel conversion of the detector level.
    for (const auto& c : cases)
        EXPECT_NEAR (reductionAt (c.levelDb), c.expectedDb, 2.0e-5f) << "level " << c.levelDb;
}

TEST_F (InstantStage, HardKneeWhenTheKneeIsZero)
{
    configure (-20.0f, 0.0f, 2.0f);

    // Half a decibel under the threshold a zero-width knee has nothing to round into, so there is
    // no reduction; 10 dB above it the slope of -0.5 for ratio 2 gives -5 dB.
    EXPECT_NEAR (reductionAt (-20.5f), 0.0f, 1.0e-6f);
    EXPECT_NEAR (reductionAt (-10.0f), -5.0f, 1.0e-5f);
}

TEST_F (InstantStage, TheFloorLimitsTheReduction)
{
    // Ratio 20 makes the slope -0.95, so at 0 dB the curve asks for 20 × -0.95 = -19 dB before the
    // floor clips it.
    configure (-20.0f, 0.0f, 20.0f);

    stage.reductionLimitDb = -6.0f;
    EXPECT_NEAR (reductionAt (0.0f), -6.0f, 1.0e-6f); // the curve alone would give -19 dB

    stage.reductionLimitDb = -60.0f;
    EXPECT_NEAR (reductionAt (0.0f), -19.0f, 1.0e-5f);

    // A floor of 0 dB allows no reduction at all, and the result must be exactly 0.
    stage.reductionLimitDb = 0.0f;
    EXPECT_EQ (reductionAt (0.0f), 0.0f);
}

TEST (GainComputer, RatioOneLeavesEveryGainAtExactlyOne)
{
    ReductionStage stage;
    stage.prepare (48000.0);
    stage.setThreshold (-40.0f);
    stage.setKneeWidth (12.0f);
    stage.setRatio (1.0f);
    stage.reductionLimitDb = -60.0f;
    // With the slope exactly 0 every target is 0 dB, and the gains below must be exactly 1, not
    // merely close.
    EXPECT_EQ (stage.slope, 0.0f);

    std::vector<float> detector;

    // 201 levels in half-decibel steps from -80 to +20 dB, covering below, inside and above the
    // knee.
    for (float db = -80.0f; db <= 20.0f; db += 0.5f)
        detector.push_back (linearFromDb (db));

    // A detector of 0, whose level in decibels would be minus infinity, must also give unity gain.
    detector.push_back (0.0f);

    std::vector<float> gains (detector.size());
    stage.renderGains (detector.data(), gains.data(), (int) detector.size());

    for (auto gain : gains)
        EXPECT_EQ (gain, 1.0f);
}

TEST (GainComputer, AReductionLeftByAnEarlierRatioRecedesByTheReleaseCoefficient)
{
    ReductionStage stage;
    stage.prepare (48000.0);
    stage.setReleaseMs (100.0f);
    stage.setRatio (1.0f);
    stage.reductionLimitDb = -60.0f;
    // Starting from -10 dB with a target of 0 dB, each sample closes the fraction
    // releaseCoefficient of the remaining gap, which the two expected values spell out.
    stage.smoothedReductionDb = -10.0f;

    const float detector[] = { 1.0f, 1.0f };
    float reduction[2] {};
    stage.renderReductionDb (detector, reduction, 2);

    const float first = -10.0f + 10.0f * stage.releaseCoefficient;
    EXPECT_FLOAT_EQ (reduction[0], first);
    EXPECT_FLOAT_EQ (reduction[1], first + (0.0f - first) * stage.releaseCoefficient);
}

TEST (GainComputer, AnInfiniteReleaseHoldsTheReductionButLetsItDeepen)
{
    ReductionStage stage;
    stage.prepare (48000.0);
    stage.setThreshold (-20.0f);
    stage.setKneeWidth (0.0f);
    stage.setRatio (4.0f);
    stage.setAttackMs (10.0f);
    stage.setReleaseMs (infinity);
    stage.reductionLimitDb = -60.0f;
    // An infinite release time yields a release coefficient of exactly 0, so a target above the
    // state never moves it.
    EXPECT_EQ (stage.releaseCoefficient, 0.0f);

    stage.smoothedReductionDb = -10.0f;

    // Silence: the target (0 dB) lies above the state, which stays where it is.
    const std::vector<float> silence (256, 0.0f);
    std::vector<float> reduction (256);
    stage.renderReductionDb (silence.data(), reduction.data(), 256);

    for (auto value : reduction)
        EXPECT_EQ (value, -10.0f);

    // A deeper target (0 dB level: -15 dB) still pulls the state down by the attack coefficient.
    const float loud = 1.0f;
    float deeper = 0.0f;
    stage.renderReductionDb (&loud, &deeper, 1);
    // At 0 dB the target is -15 dB, below the -10 dB state, so the attack side applies and the
    // state moves by the fraction attackCoefficient of the 5 dB gap.
    EXPECT_FLOAT_EQ (deeper, -10.0f + (-15.0f - -10.0f) * stage.attackCoefficient);
}

TEST (GainComputer, SilenceLetsTheGainsRiseTowardsOne)
{
    ReductionStage stage;
    stage.prepare (48000.0);
    stage.setReleaseMs (50.0f);
    stage.reductionLimitDb = -60.0f;
    stage.smoothedReductionDb = -12.0f;

    const std::vector<float> silence (24000, 0.0f); // ten time constants
    std::vector<float> gains (silence.size());
    stage.renderGains (silence.data(), gains.data(), (int) gains.size());

    // Starting from the gain of the initial -12 dB state also checks that the first rendered gain
    // does not drop below it.
    float previous = linearFromDb (-12.0f);

    for (auto gain : gains)
    {
        ASSERT_GE (gain, previous);
        ASSERT_LE (gain, 1.0f);
        previous = gain;
    }

    EXPECT_GT (gains.back(), linearFromDb (-0.01f));
    // The state is still negative: the release approaches 0 dB but has not reached it after these
    // samples.
    EXPECT_LT (stage.smoothedReductionDb, 0.0f);
}

TEST (GainComputer, CoefficientsAt48kHz)
{
    ReductionStage stage;
    stage.prepare (48000.0);

    stage.setAttackMs (10.0f);
    // Exact comparisons: the coefficients must match these float values bit for bit.
    EXPECT_EQ (stage.attackSeconds, 0.01f);
    EXPECT_EQ (stage.attackCoefficient, 0.0020811558f);

    // Setting the oversampling factor alone changes no coefficient, so setAttackMs is called again
    // to recompute it; the result is about a quarter of the 1x value, 0.00208 / 4 ≈ 0.00052.
    stage.oversamplingFactor = 4.0f;
    stage.setAttackMs (10.0f);
    EXPECT_EQ (stage.attackCoefficient, 0.00052070618f);

    stage.setReleaseMs (10.0f);
    // The release setter reads the same factor and gives the same value for the same 10 ms.
    EXPECT_EQ (stage.releaseCoefficient, 0.00052070618f);

    EXPECT_EQ (timeConstantCoefficient (48000.0f, 0.01f, 1.0f), 0.0020811558f);
    // A zero time jumps straight to the target (1), and an infinite time never moves (0).
    EXPECT_EQ (timeConstantCoefficient (48000.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ (timeConstantCoefficient (48000.0f, infinity, 1.0f), 0.0f);
}

TEST (GainComputer, PrepareRecomputesTheCoefficientsForTheNewRate)
{
    ReductionStage stage;
    stage.prepare (44100.0);
    stage.setAttackMs (10.0f);
    stage.setReleaseMs (10.0f);

    // Preparing again recomputes both coefficients from the stored 10 ms times, so they equal the
    // values obtained directly at 48 kHz.
    stage.prepare (48000.0);
    EXPECT_EQ (stage.attackCoefficient, 0.0020811558f);
    EXPECT_EQ (stage.releaseCoefficient, 0.0020811558f);
}

TEST (GainComputer, DeepestReductionOfTheLastBlock)
{
    ReductionStage stage;
    setUpHardKneeAtMinus20 (stage);

    std::vector<float> detector (480, 1.0f);
    std::vector<float> reduction (480);
    // 480 samples are 10 ms, ten attack time constants at a 0 dB level, so the block's minimum
    // lies below -10 dB on its way to -15 dB.
    stage.renderReductionDb (detector.data(), reduction.data(), 480);

    EXPECT_EQ (stage.deepestReductionDb.load(), *std::min_element (reduction.begin(), reduction.end()));
    EXPECT_LT (stage.deepestReductionDb.load(), -10.0f);

    // The next block starts again from 0: it holds only that block's deepest value.
    std::fill (detector.begin(), detector.end(), 0.0f);
    stage.renderReductionDb (detector.data(), reduction.data(), 480);
    // In silence the state only rises along the release, so the first sample is the deepest of
    // this block, and the earlier block's lower value is no longer reported.
    EXPECT_EQ (stage.deepestReductionDb.load(), reduction.front());
}

TEST (GainComputer, TheDeepestReductionIsPublishedOncePerBlock)
{
    // The editor's meter reads the value at any moment. With a steady deep reduction it must never
    // see anything but that reduction: no 0 dB from a block that has started but not finished.
    ReductionStage stage;
    setUpHardKneeAtMinus20 (stage);

    std::vector<float> detector (512, 1.0f); // 0 dB: 15 dB of reduction once settled
    std::vector<float> gains (512);

    // Four blocks let the 1 ms attack settle at -15 dB before the meter thread starts.
    for (int block = 0; block < 4; ++block)
        stage.renderGains (detector.data(), gains.data(), 512);

    ASSERT_NEAR (stage.deepestReductionDb.load(), -15.0f, 0.01f);

    std::atomic<bool> started { false }, done { false };
    std::atomic<int> reads { 0 };
    // Starts below any possible reading so that the first load raises it; a stray 0 dB would then
    // show up as the highest value seen.
    std::atomic<float> highestSeen { -100.0f };

    std::thread meter ([&]
    {
        started = true;

        while (! done)
        {
            const auto value = stage.deepestReductionDb.load();

            if (value > highestSeen.load())
                highestSeen = value;

            ++reads;
        }
    });

    // Waiting for the thread to start makes its reads overlap the rendering below rather than
    // follow it.
    while (! started)
        std::this_thread::yield();

    // Four thousand blocks give the reader many chances to catch a block partway through.
    for (int block = 0; block < 4000; ++block)
        stage.renderGains (detector.data(), gains.data(), 512);

    done = true;
    meter.join();

    // At least one read must have happened, or the check on highestSeen would prove nothing.
    EXPECT_GT (reads.load(), 0);
    EXPECT_NEAR (highestSeen.load(), -15.0f, 0.01f);
}

TEST (GainComputer, AnEmptyCallOnlyResetsTheDeepestReduction)
{
    ReductionStage stage;
    stage.prepare (48000.0);
    stage.smoothedReductionDb = -3.0f;
    stage.deepestReductionDb = -5.0f;

    // A zero count with null buffers is accepted: only the deepest reduction resets to 0, and the
    // smoothing state keeps its -3 dB.
    stage.renderGains (nullptr, nullptr, 0);

    EXPECT_EQ (stage.deepestReductionDb.load(), 0.0f);
    EXPECT_EQ (stage.smoothedReductionDb, -3.0f);
}

TEST (GainComputer, NonFiniteDetectorSamplesLeaveTheStateFinite)
{
    // Each non-finite value gets a freshly prepared stage, so one case cannot leave state behind
    // for the next.
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), infinity, -infinity })
    {
        ReductionStage stage;
        stage.prepare (48000.0);
        stage.setThreshold (-20.0f);
        stage.setKneeWidth (12.0f);
        stage.setRatio (4.0f);
        stage.setAttackMs (1.0f);
        stage.setReleaseMs (20.0f);
        stage.reductionLimitDb = -30.0f;

        std::vector<float> detector (512, bad);
        std::vector<float> gains (512);
        stage.renderGains (detector.data(), gains.data(), 512);

        ASSERT_TRUE (std::isfinite (stage.smoothedReductionDb)) << bad;
        // The -30 dB floor must still hold for the state after the bad block.
        EXPECT_GE (stage.smoothedReductionDb, -30.0f) << bad;

        // Quiet audio afterwards: the gains recover to 1 along the release.
        std::fill (detector.begin(), detector.end(), 0.001f);

        // 40 blocks of 512 are about 427 ms, some 21 release time constants of 20 ms; 0.001 is -60
        // dB, below the knee's lower edge of -26 dB, so the target is 0 dB and the gains must
        // return to 1.
        for (int block = 0; block < 40; ++block)
            stage.renderGains (detector.data(), gains.data(), 512);

        for (auto gain : gains)
            ASSERT_TRUE (std::isfinite (gain)) << bad;

        EXPECT_NEAR (gains.back(), 1.0f, 1.0e-4f) << bad;
    }
}
