// Copies of the signal path's code as it stood before it was sped up (see the header). Keep
// the arithmetic exactly as it is: the order of every float and double operation is what the
// faster code is compared with.

#include "reference/ReferenceSignalPath.h"

#include "engine/OffsetPlayHead.h"

#include <algorithm>
#include <cmath>

namespace ReferenceSignalPath
{
namespace
{
// Length of the output stages' gain ramp. It is set again before every piece, but prepare starts
// each stage at a ramp of 0, so the first gain a stage is given is taken at once rather than
// ramped to.
constexpr double outputRampSeconds = 0.02;

// Returns at the first NaN or infinity in any channel. process calls it before compressing,
// because with a replacing context the output block is the input block and would already be
// overwritten.
bool hasNonFiniteSample (const juce::dsp::AudioBlock<const float>& block)
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto* samples = block.getChannelPointer (channel);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                return true;
    }

    return false;
}

// Every channel is multiplied by the same gain array, which must hold at least getNumSamples()
// values.
void multiplyChannels (const juce::dsp::AudioBlock<float>& block, const float* gains)
{
    const auto numSamples = (int) block.getNumSamples();

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        juce::FloatVectorOperations::multiply (block.getChannelPointer (channel), gains, numSamples);
}

/** SimpleCompressor::computeAutoMakeupDb as it was: worked out again at every call. */
float autoMakeupDb (const SimpleCompressor& c)
{
    // The automatic makeup gain in dB is the product of five terms: the capped compression
    // estimate, an attack factor, a release factor, the mix and a knee factor. The interface
    // switch decides whether mix and knee come from the small-interface parameters or the full
    // ones.
    const auto& stage = c.reductionStage;
    const bool simple = c.simpleInterfaceParam->get();

    const float mix = simple ? c.mixSmallUIParam->get() : c.mixParam->get();
    const float knee = simple ? c.kneeSmallUIParam->get() : c.kneeParam->get();

    // Maps knee 1..60 linearly onto a factor of about 1.0..1.3. For example, knee 1 gives 1.0 and
    // knee 60 gives about 1.3.
    const float kneeFactor = ((knee - 1.0f) / 59.0f) * 0.29999995f + 1.0f;

    // With attackSeconds at 0.0001, attack is 0 and e is 1, so attackFactor is 10. At 0.1 s, e is
    // exp(-10), about 4.5e-5, and 10 - 8 * (1 - e) is about 2.0. The max keeps the factor at 2 or
    // above.
    const float attack = stage.attackSeconds - 0.0001f;
    const float e = static_cast<float> (std::exp (static_cast<double> ((attack / 0.0999f) * -10.0f)));
    const float attackFactor = std::max (2.0f, 10.0f - (1.0f - e) * 8.0f);

    // release maps 0.001..1.5 s onto 0..1, and b runs from 0.1 to 0.2 with the attack.
    // releaseFactor is (b / 0.1)^release * 0.1, capped at b. With attack 0, b is 0.1 and the
    // factor is 0.1 whatever the release.
    const float release = (stage.releaseSeconds - 0.001f) / 1.499f;
    const float b = (attack * 0.1f) / 0.0999f + 0.1f;
    const float releaseFactor = std::min (b, static_cast<float> (std::pow (static_cast<double> (b / 0.1f), static_cast<double> (release))) * 0.1f);

    const float ratioInForce = stage.ratio.load (std::memory_order_relaxed);
    // A ratio at or below 1 is taken as 1.0001, so threshold / ratio stays finite and close to the
    // threshold.
    const float ratio = ratioInForce > 1.0f ? ratioInForce : 1.0001f;
    const float threshold = std::abs (stage.thresholdDb.load (std::memory_order_relaxed));

    // Example: a threshold of 20 dB at ratio 4 gives (20 - (5 - 1)) * 0.5 = 8, and then 8 * 0.75 =
    // 6. Estimates of 1 dB or less count as no compression at all.
    float compression = (threshold - (threshold / ratio - 1.0f)) * 0.5f;

    if (compression <= 1.0f)
        compression = 0.0f;

    compression = static_cast<float> (static_cast<double> (compression) * 0.75);

    // The estimate is capped at the negated reduction limit. Example: 6 dB with attackFactor 10,
    // releaseFactor 0.1, mix 1 and kneeFactor 1 gives 6 dB of makeup.
    return std::min (-stage.reductionLimitDb, compression) * attackFactor * releaseFactor * mix * kneeFactor;
}

} // namespace

//==============================================================================
void renderReductionDb (ReductionStage& stage, const float* detector, float* output, int numSamples)
{
    // The settings are read once, so a change made by another thread lands at the next block, not
    // in the middle of one.
    const float threshold = stage.thresholdDb.load (std::memory_order_relaxed);
    const float halfKnee = stage.halfKneeWidthDb;
    const float kneeWidth = stage.kneeWidthDb.load (std::memory_order_relaxed);
    const float curveSlope = stage.slope;
    const float limit = stage.reductionLimitDb;
    const float attack = stage.attackCoefficient;
    const float release = stage.releaseCoefficient;

    // The smoothed reduction carries over from the previous block. deepest starts at 0 dB, so a
    // block that never reduces the gain publishes 0.
    float reduction = stage.smoothedReductionDb;
    float deepest = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        // A detector sample of 0 gives log10(0) = -infinity, so the overshoot is -infinity and the
        // first branch gives a curve of 0.
        const float levelDb = 20.0f * static_cast<float> (std::log10 (static_cast<double> (std::abs (detector[i]))));
        const float overshoot = levelDb - threshold;

        float curve;

        // Below the knee there is no reduction. Inside it the curve is quadratic in (overshoot +
        // halfKnee); above it the curve is linear. At overshoot = halfKnee the quadratic gives
        // slope * 2 * halfKnee^2 / kneeWidth, which equals slope * halfKnee, the linear value,
        // when kneeWidth is twice halfKnee.
        if (overshoot <= -halfKnee)
            curve = 0.0f;
        else if (overshoot <= halfKnee)
            curve = curveSlope * 0.5f * (overshoot + halfKnee) * (overshoot + halfKnee) / kneeWidth;
        else
            curve = overshoot * curveSlope;

        // The limit is a floor: a curve deeper (more negative) than the limit is held at the
        // limit.
        const float target = curve >= limit ? curve : limit;

        // A one-pole smoother. A target below the current reduction (going deeper) moves by the
        // attack coefficient, and any other target moves by the release coefficient.
        const float difference = target - reduction;
        reduction += difference * (difference < 0.0f ? attack : release);
        output[i] = reduction;

        if (reduction < deepest)
            deepest = reduction;
    }

    // The deepest reduction is stored once, at the end of the block, not per sample.
    stage.smoothedReductionDb = reduction;
    stage.deepestReductionDb.store (deepest);
}

void renderGains (ReductionStage& stage, const float* detector, float* output, int numSamples)
{
    renderReductionDb (stage, detector, output, numSamples);

    // Converts dB to linear gain with 10^(dB * 0.05). Example: -6 dB becomes 10^-0.3, about 0.501.
    for (int i = 0; i < numSamples; ++i)
        output[i] = static_cast<float> (std::pow (10.0, static_cast<double> (output[i] * 0.05f)));
}

void analyseCrestFactor (CrestFactorDetector& d, const float* samples, int numSamples)
{
    // An empty block returns before waking the detector or clearing the means, so every result of
    // the previous call stays.
    if (numSamples <= 0)
        return;

    const double a = d.detectorCoefficient;
    const double b = d.detectorCoefficientComplement;

    d.wakeFromRest (samples, numSamples);

    d.meanAttackSeconds = 0.0;
    d.meanReleaseSeconds = 0.0;
    bool sawSignal = false;

    for (int i = 0; i < numSamples; ++i)
    {
        const double sample = samples[i];
        const double squared = sample * sample;

        // Samples whose square is not finite (NaN, infinity, or squares that overflow even a
        // double) leave both detectors as they are.
        if (! std::isfinite (squared))
            continue;

        // The peak detector jumps up to a larger squared sample at once and otherwise decays like
        // the mean-square detector.
        d.peakSquaredState = std::max (a * d.peakSquaredState + b * squared, squared);
        d.meanSquareState = a * d.meanSquareState + b * squared;

        double c2 = d.peakSquaredState / d.meanSquareState;

        // The test catches NaN from 0/0 as well as zero and negative ratios, and sets all of them
        // to 0 so that they add no time.
        if (! (c2 > 0.0))
            c2 = 0.0;

        d.crestFactorSquared = c2;

        if (c2 > 0.0)
        {
            // Example: a sine has c2 close to 2. That gives autoAttack = maxAttack and autoRelease
            // = maxRelease - maxAttack.
            d.autoAttackSeconds = 2.0 * (d.maxAttackSeconds / c2);
            d.autoReleaseSeconds = 2.0 * (d.maxReleaseSeconds / c2) - d.autoAttackSeconds;
            d.meanAttackSeconds += d.autoAttackSeconds;
            d.meanReleaseSeconds += d.autoReleaseSeconds;
            sawSignal = true;
        }
    }

    // The sums are divided by the whole block length, so samples that were skipped or had c2 of 0
    // pull the means towards 0. smoothTimes is told whether any sample added to them.
    const auto blockLength = static_cast<double> (numSamples);
    d.meanAttackSeconds /= blockLength;
    d.meanReleaseSeconds /= blockLength;
    d.smoothTimes (sawSignal);
}

void BlockProcessing::process (SimpleCompressor& c, const juce::dsp::ProcessContextReplacing<float>& context)
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    const auto numSamples = (int) output.getNumSamples();
    const auto numChannels = output.getNumChannels();

    // Checked before anything writes to the output, because the output block aliases the input.
    const bool inputIsFinite = ! hasNonFiniteSample (input);

    // The flag is cleared on every block, but priming happens only when the path in force is
    // oversampled.
    if (std::exchange (c.primeBeforeRunning, false) && c.currentPath.factor > 1)
        primeOversampler (c, c.currentPath.factor);

    // The recent input and the linked detector both take the unprocessed input, so they must run
    // before compressOnPath overwrites it in place.
    recentInput.push (input);
    linkDetector (c, input);

    // The path fading out, on a copy, with its own smoothing and the same mix gains.
    const bool fadingNow = c.pathFade.isFading();
    auto fadingBlock = juce::dsp::AudioBlock<float> (fading).getSubsetChannelBlock (0, numChannels).getSubBlock (0, (size_t) numSamples);

    if (fadingNow)
    {
        // The input is copied for the fading path before the current path overwrites the shared
        // block.
        for (size_t channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                fadingBlock.setSample ((int) channel, i, input.getSample ((int) channel, i));

        // The fading path runs with the fading path's smoothing and its own remembered reduction.
        // Afterwards the smoothing and both mix ramps are put back, so the current path starts
        // from the same state it would have had without the fade.
        const auto dryBefore = dryVolume;
        const auto wetBefore = wetVolume;
        const auto smoothingInForce = c.reductionStage.smoothing();
        c.reductionStage.setSmoothing (c.reductionStage.smoothingAtFactor ((float) c.fadingPath.factor, c.fadingReductionDb));

        compressOnPath (c, fadingBlock, c.fadingPath, detector.data());

        c.fadingReductionDb = c.reductionStage.smoothedReductionDb;
        c.reductionStage.setSmoothing (smoothingInForce);
        dryVolume = dryBefore;
        wetVolume = wetBefore;
    }

    compressOnPath (c, output, c.currentPath, detector.data());

    if (fadingNow)
        c.pathFade.mix (output, fadingBlock);

    // stepDeepestDb keeps the deepest reduction across pieces. Only the current path's value
    // counts, since it ran last.
    c.stepDeepestDb = std::min (c.stepDeepestDb, c.reductionStage.deepestReductionDb.load());
    c.pathRunning = true;

    // After a block with non-finite input, the oversamplers' filters and the mix ramps are reset.
    // The next block therefore starts clean, and its first mix proportion is taken at once.
    if (! inputIsFinite)
    {
        for (auto& oversampler : oversamplers)
            oversampler->reset();

        resetMix();
    }

    // The clock moves last, after linkDetector has written this block at the cell position it had
    // on entry.
    advanceClock (c, numSamples);
}

void BlockProcessing::compressOnPath (SimpleCompressor& c, const juce::dsp::AudioBlock<float>& block, SimpleCompressor::SignalPath path, const float* linkedDetector)
{
    // Clearing this flag means later calls to setMixProportion ramp towards the new mix instead of
    // jumping to it.
    nothingMixedSinceReset = false;
    const auto numSamples = (int) block.getNumSamples();
    const auto numChannels = block.getNumChannels();

    for (size_t channel = 0; channel < numChannels; ++channel)
        dry.copyFrom ((int) channel, 0, block.getChannelPointer (channel), numSamples);

    if (path.factor > 1)
    {
        auto& juceOversampler = oversamplerOfFactor (path.factor);
        auto upsampled = juceOversampler.processSamplesUp (block);
        const auto numUpsampled = (int) upsampled.getNumSamples();
        auto* upsampledDetector = c.oversampledGainBuffer.getWritePointer (0);
        auto* gains = c.oversampledGainBuffer.getWritePointer (1);

        // The detector at the oversampled rate is the largest magnitude across the upsampled
        // channels. The gains buffer serves as scratch here before renderGains overwrites it.
        juce::FloatVectorOperations::abs (upsampledDetector, upsampled.getChannelPointer (0), numUpsampled);

        for (size_t channel = 1; channel < upsampled.getNumChannels(); ++channel)
        {
            juce::FloatVectorOperations::abs (gains, upsampled.getChannelPointer (channel), numUpsampled);
            juce::FloatVectorOperations::max (upsampledDetector, upsampledDetector, gains, numUpsampled);
        }

        renderGains (c.reductionStage, upsampledDetector, gains, numUpsampled);

        // The mix at the oversampled rate: each gain becomes gain * wet + dry, with the mix's
        // ramp interpolated along the line between its values at two base-rate samples.
        const int f = path.factor;
        // Example: factor 4 gives step 0.25. Upsampled samples k = 1, 2, 3 use t = 0.25, 0.5, 0.75
        // between the previous and the next base-rate ramp values, and the fourth uses the next
        // value exactly.
        const float step = 1.0f / (float) f;
        float wetBefore = wetVolume.getCurrentValue(), dryBefore = dryVolume.getCurrentValue();

        for (int i = 0; i < numSamples; ++i)
        {
            const float wetAfter = wetVolume.getNextValue();
            const float dryAfter = dryVolume.getNextValue();

            for (int k = 1; k < f; ++k)
            {
                const float t = (float) k * step;
                auto& gain = gains[i * f + k - 1];
                gain = gain * (wetBefore + (wetAfter - wetBefore) * t) + (dryBefore + (dryAfter - dryBefore) * t);
            }

            auto& gain = gains[i * f + f - 1];
            gain = gain * wetAfter + dryAfter;
            wetBefore = wetAfter;
            dryBefore = dryAfter;
        }

        // The dry part goes in as an added gain term, so the dry signal passes through the
        // oversampler's filters together with the wet. The early return skips the base-rate mix
        // below.
        multiplyChannels (upsampled, gains);
        auto out = block;
        juceOversampler.processSamplesDown (out);
        return;
    }

    // The key is channel 0 of the side-chain copy when the path keys on the side chain, otherwise
    // the linked main-bus detector.
    const float* key = path.sidechainKey ? c.sidechainBuffer.getReadPointer (0) : linkedDetector;
    auto* gains = c.detectorBuffer.getWritePointer (1);

    renderGains (c.reductionStage, key, gains, numSamples);
    multiplyChannels (block, gains);

    // JUCE's juce::dsp::DryWetMixer<float> at a wet latency of 0, linear rule: the wet block
    // times the wet gain, plus the dry block times the dry gain.
    for (int i = 0; i < numSamples; ++i)
    {
        const float wetGain = wetVolume.getNextValue();
        const float dryGain = dryVolume.getNextValue();

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto* out = block.getChannelPointer (channel);
            out[i] = out[i] * wetGain + dry.getSample ((int) channel, i) * dryGain;
        }
    }
}

void BlockProcessing::linkDetector (SimpleCompressor& c, const juce::dsp::AudioBlock<const float>& block)
{
    const auto numSamples = (int) block.getNumSamples();
    // Links the channels by taking the largest absolute value of each sample across all of them.
    juce::FloatVectorOperations::abs (detector.data(), block.getChannelPointer (0), numSamples);

    for (size_t channel = 1; channel < block.getNumChannels(); ++channel)
    {
        juce::FloatVectorOperations::abs (scratch.data(), block.getChannelPointer (channel), numSamples);
        juce::FloatVectorOperations::max (detector.data(), detector.data(), scratch.data(), numSamples);
    }

    const int position = c.grid.positionInCell();
    // The count is limited to what is left of the cell, so writes never pass the cell's end.
    // Example: a cell length of 1024 at position 1000 with 64 samples copies 24.
    const int count = std::min (numSamples, c.grid.cellLength() - position);

    for (int i = 0; i < count; ++i)
        cellDetectors[cellUnderWay][(size_t) (position + i)] = detector[(size_t) i];
}

void BlockProcessing::advanceClock (SimpleCompressor& c, int numSamples)
{
    // The cell's start is read before advance, which moves it when the cell ends.
    const auto cellStart = c.grid.cellStartPosition();

    if (c.grid.advance (numSamples))
        endCell (c, cellStart, c.grid.cellLength());
}

// The crest factor runs one cell late. At each cell's end, the previous cell's detector signal,
// kept in the other buffer, is analysed. Just after prepare that length is 0, so the analysis
// returns at once.
void BlockProcessing::endCell (SimpleCompressor& c, int cellStart, int cellEnd)
{
    // The cell that ends was analysed alongside... here, the cell before it, all at once.
    analyseCrestFactor (c.crestFactorDetector, cellDetectors[cellUnderWay ^ 1].data() + cellBeforeStart, cellBeforeLength);

    c.advanceLevelFollower (cellEnd - cellStart);
    // Swaps the two cell buffers and records this cell's start and length for analysis when the
    // next cell ends.
    cellUnderWay ^= 1;
    cellBeforeStart = cellStart;
    cellBeforeLength = cellEnd - cellStart;
}

void BlockProcessing::primeOversampler (SimpleCompressor& c, int factor)
{
    auto& juceOversampler = oversamplerOfFactor (factor);
    // The oversampler is always reset. After silent history it stays at rest, and otherwise it is
    // run over the history.
    juceOversampler.reset();

    if (recentInput.isSilent())
        return;

    // A single constant gain stands in for the path: the current smoothed reduction as a linear
    // gain, times the wet gain, plus the dry gain. Reductions below -1000 dB give 0.
    const float gain = juce::Decibels::decibelsToGain (c.reductionStage.smoothedReductionDb, -1000.0f) * wetVolume.getCurrentValue()
                     + dryVolume.getCurrentValue();
    const auto history = recentInput.copyInto (fading);

    // The history is run through in chunks of at most maximumBlockSize, the largest block the
    // oversamplers were initialised for. The downsampled result only overwrites the copy held in
    // 'fading'.
    for (size_t start = 0; start < history.getNumSamples(); start += (size_t) maximumBlockSize)
    {
        auto chunk = history.getSubBlock (start, std::min ((size_t) maximumBlockSize, history.getNumSamples() - start));
        auto upsampled = juceOversampler.processSamplesUp (chunk);

        for (size_t channel = 0; channel < upsampled.getNumChannels(); ++channel)
            for (size_t i = 0; i < upsampled.getNumSamples(); ++i)
                upsampled.getChannelPointer (channel)[i] *= gain;

        juceOversampler.processSamplesDown (chunk);
    }
}

void BlockProcessing::skip (SimpleCompressor& c, const juce::dsp::AudioBlock<const float>& block)
{
    // Even while skipped, the recent input, the detector cells and the clock keep moving, so the
    // crest factor's cells and a later oversampler priming see the audio.
    recentInput.push (block);
    linkDetector (c, block);
    c.pathRunning = false;
    c.pathFade.jumpTo (true);
    advanceClock (c, (int) block.getNumSamples());
}

void BlockProcessing::processPiece (OrvCompressorAudioProcessor& p,
                                    juce::AudioBuffer<float>& buffer,
                                    bool sidechainEnabled,
                                    bool hostBypassed,
                                    juce::AudioPlayHead* piecePlayHead)
{
    auto& compressor = p.compressor;
    const auto numSamples = buffer.getNumSamples();

    auto mainBus = p.getBusBuffer (buffer, true, 0);
    juce::dsp::AudioBlock<float> block (mainBus);
    juce::dsp::ProcessContextReplacing<float> context (block);

    // Both input measurements are taken before the extra output channels are cleared and before
    // any processing.
    const auto inputPeak = mainBus.getMagnitude (0, numSamples);
    BlockLevels levels;
    levels.input = measurePeaks (mainBus);

    for (auto channel = p.getTotalNumInputChannels(); channel < p.getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // The side-chain switch must be handed over before applyParameters, which decides the path for
    // the piece.
    compressor.setSidechainEnabledForBlock (sidechainEnabled);
    compressor.applyParameters (inputPeak, piecePlayHead, numSamples);

    // The key is copied before processing overwrites the main bus. It comes from the side-chain
    // bus when that bus exists and is enabled, otherwise from the main bus.
    if (sidechainEnabled || compressor.keysFromSidechain())
    {
        const auto* sidechainBus = p.getBus (true, 1);
        const bool keyFromSidechainBus = sidechainBus != nullptr && sidechainBus->isEnabled();

        compressor.sidechainBuffer.makeCopyOf (keyFromSidechainBus ? p.getBusBuffer (buffer, true, 1) : mainBus, true);
    }

    // SimpleCompressor::setMix, which the per-piece update calls with the active interface's mix.
    const bool simple = compressor.simpleInterfaceParam->get();
    // The small interface always mixes fully wet.
    setMixProportion (simple ? 1.0f : compressor.mixParam->get());

    auto& stage = simple ? simpleOutputGain : outputGain;

    // When the interface face changes, the new stage starts from the old stage's current gain, so
    // the level does not jump.
    if (lastOutputStage != nullptr && lastOutputStage != &stage)
        stage.continueFrom (*lastOutputStage);

    if (simple)
        stage.setGainDecibels (compressor.makeupSmallUIParam->get() ? autoMakeupDb (compressor) : compressor.outputSmallUIParam->get());
    else
        stage.setGainDecibels (compressor.makeupParam->get() ? autoMakeupDb (compressor) : p.outputParam->get());

    // This comes after setGainDecibels. On the first piece after prepare the ramp is still 0, so
    // the target is taken at once, and the reset that comes with the new ramp length keeps that
    // value.
    outputGain.setRampDurationSeconds (outputRampSeconds);
    simpleOutputGain.setRampDurationSeconds (outputRampSeconds);

    const bool processed = ! (hostBypassed || compressor.bypassParam->get());

    // The first piece after prepare jumps straight to its bypass state instead of fading in from
    // an unknown one.
    if (std::exchange (nothingProcessedSincePrepare, false))
        bypassFade.jumpTo (processed);
    else
        bypassFade.fadeTowards (processed);

    // When the fade rests on its first side, the compressor is only skipped. The main bus is then
    // delayed by the reported latency, so bypassed audio lines up with processed audio.
    if (bypassFade.restsAtFirst())
    {
        skip (compressor, block);
        bypassDelay.delay (mainBus, p.getLatencySamples());
        p.meterFeed.publishBypassed();
        return;
    }

    const bool fadingNow = bypassFade.isFading();
    juce::AudioBuffer<float> bypassedPiece (bypassed.getArrayOfWritePointers(), mainBus.getNumChannels(), numSamples);

    // During a fade, the bypassed copy is taken and delayed before processing overwrites the main
    // bus. Otherwise the delay line is still fed, so a later fade finds it filled.
    if (fadingNow)
    {
        for (int channel = 0; channel < mainBus.getNumChannels(); ++channel)
            bypassedPiece.copyFrom (channel, 0, mainBus, channel, 0, numSamples);

        bypassDelay.delay (bypassedPiece, p.getLatencySamples());
    }
    else
    {
        bypassDelay.remember (mainBus);
    }

    process (compressor, context);
    // The compressed level is measured before the output gain and the bypass mix, and the output
    // level after both.
    levels.compressed = measurePeaks (mainBus);
    stage.process (block);
    lastOutputStage = &stage;

    if (fadingNow)
        bypassFade.mix (block, juce::dsp::AudioBlock<const float> (bypassedPiece));

    // While fading towards bypass, the meters already show the bypassed state.
    if (! processed)
    {
        p.meterFeed.publishBypassed();
        return;
    }

    levels.output = measurePeaks (mainBus);
    levels.deepestReductionDb = compressor.reductionStage.deepestReductionDb.load();
    p.meterFeed.publish (levels);
}

void BlockProcessing::processInPieces (OrvCompressorAudioProcessor& p, juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    // Denormals stay off for every piece of the host block.
    juce::ScopedNoDenormals noDenormals;

    // Read once per host block, so every piece uses the same side-chain switch.
    const bool sidechainEnabled = p.compressor.sidechainEnabledParam->get();
    const auto numSamples = buffer.getNumSamples();
    auto* hostPlayHead = p.getPlayHead();
    auto& c = p.compressor;

    // SimpleCompressor::moveClock.
    if (const auto position = c.clockPositionOnTimeline (hostPlayHead, numSamples); position >= 0)
    {
        if (c.grid.positionInCell() > c.grid.cellStartPosition())
            endCell (c, c.grid.cellStartPosition(), c.grid.positionInCell());

        c.grid.moveTo (position);
    }

    for (int start = 0; start < numSamples;)
    {
        // Pieces never cross a grid point or exceed the prepared block size. Example: 512 samples
        // with a maximum of 256 and a grid point 100 samples away give a first piece of 100, and
        // later pieces are cut the same way.
        const auto length = juce::jmin (numSamples - start, maximumBlockSize, p.compressor.samplesToNextGridPoint());
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

        // Pieces after the first see a play head offset by their start, so each one reports the
        // position of its own first sample.
        if (hostPlayHead != nullptr && start > 0)
        {
            OffsetPlayHead piecePlayHead (*hostPlayHead, mixSampleRate, start);
            processPiece (p, piece, sidechainEnabled, hostBypassed, &piecePlayHead);
        }
        else
        {
            processPiece (p, piece, sidechainEnabled, hostBypassed, hostPlayHead);
        }

        start += length;
    }
}

void BlockProcessing::processBlock (OrvCompressorAudioProcessor& p, juce::AudioBuffer<float>& buffer, int preparedBlockSize, double preparedSampleRate)
{
    // An empty buffer or a zero prepared block size does nothing at all, not even the lazy
    // prepare.
    if (buffer.getNumSamples() == 0 || preparedBlockSize == 0)
        return;

    if (! prepared)
        prepare (p, preparedSampleRate, preparedBlockSize);

    processInPieces (p, buffer, false);
}

void BlockProcessing::processBlockBypassed (OrvCompressorAudioProcessor& p, juce::AudioBuffer<float>& buffer, int preparedBlockSize, double preparedSampleRate)
{
    if (buffer.getNumSamples() == 0 || preparedBlockSize == 0)
        return;

    if (! prepared)
        prepare (p, preparedSampleRate, preparedBlockSize);

    processInPieces (p, buffer, true);
}

void BlockProcessing::prepare (const OrvCompressorAudioProcessor& p, double sampleRate, int maximumBlock)
{
    const juce::dsp::ProcessSpec spec { sampleRate,
                                        (juce::uint32) juce::jmax (0, maximumBlock),
                                        (juce::uint32) p.getTotalNumOutputChannels() };

    // As SimpleCompressor::prepare prepares its mixer, and prepareToPlay the output stages.
    maximumBlockSize = juce::jmax (1, maximumBlock);
    mixSampleRate = spec.sampleRate;
    setMixProportion (mix);
    resetMix();

    // The scratch buffers must also hold RecentInput::length samples, because primeOversampler
    // copies the history into 'fading'.
    const int scratchLength = juce::jmax (maximumBlockSize, RecentInput::length);
    dry.setSize (2, scratchLength);
    fading.setSize (2, scratchLength);
    bypassed.setSize (2, scratchLength);
    detector.assign ((size_t) maximumBlockSize, 0.0f);
    scratch.assign ((size_t) maximumBlockSize, 0.0f);

    // Each of the two cell buffers holds one whole cell of the linked detector signal.
    for (auto& cell : cellDetectors)
        cell.assign ((size_t) p.compressor.grid.cellLength(), 0.0f);

    cellUnderWay = 0;
    cellBeforeStart = cellBeforeLength = 0;
    recentInput.reset();

    // The output stages start at the gain of their first piece, as new ones do.
    for (auto* stage : { &outputGain, &simpleOutputGain })
    {
        // A ramp of 0 makes each stage's first gain take effect at once. processPiece then sets
        // the ramp to outputRampSeconds.
        stage->rampSeconds = 0.0;
        stage->prepare (sampleRate);
    }

    lastOutputStage = nullptr;

    bypassDelay.reset();
    bypassFade.prepare (sampleRate, Crossfade::switchSeconds);
    nothingProcessedSincePrepare = true;

    // Orders 1 to 3 give factors 2, 4 and 8, each on two channels with half-band polyphase IIR
    // filters at maximum quality and without integer latency. All three are ready, so the factor
    // can change from block to block.
    for (size_t order = 1; order <= 3; ++order)
    {
        oversamplers[order - 1] = std::make_unique<juce::dsp::Oversampling<float>> (2, order, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        oversamplers[order - 1]->initProcessing ((size_t) maximumBlockSize);
    }

    prepared = true;
}

juce::dsp::Oversampling<float>& BlockProcessing::oversamplerOfFactor (int factor)
{
    // Factor 8 maps to index 2 and factor 4 to index 1. Any other factor, 2 included, gets the
    // factor-2 oversampler.
    return *oversamplers[factor == 8 ? 2 : (factor == 4 ? 1 : 0)];
}

void BlockProcessing::setMixProportion (float wetProportion)
{
    // DryWetMixer::setWetMixProportion with the linear rule; the first proportion after a reset
    // is taken at once.
    mix = juce::jlimit (0.0f, 1.0f, wetProportion);

    if (nothingMixedSinceReset)
    {
        dryVolume.setCurrentAndTargetValue (1.0f - mix);
        wetVolume.setCurrentAndTargetValue (mix);
        return;
    }

    dryVolume.setTargetValue (1.0f - mix);
    wetVolume.setTargetValue (mix);
}

void BlockProcessing::resetMix()
{
    // 50 ms ramps. Resetting also snaps each ramp to its target.
    dryVolume.reset (mixSampleRate, 0.05);
    wetVolume.reset (mixSampleRate, 0.05);
    nothingMixedSinceReset = true;
}

//==============================================================================
void BlockProcessing::OutputStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    // Without a positive sample rate the ramp is not set up. A ramp length set before prepare is
    // only recorded, and applied once prepare runs.
    if (sampleRate > 0)
        gain.reset (sampleRate, rampSeconds);
}

void BlockProcessing::OutputStage::setGainDecibels (float decibels)
{
    gain.setTargetValue (juce::Decibels::decibelsToGain (decibels));
}

void BlockProcessing::OutputStage::setRampDurationSeconds (double seconds)
{
    // Resets only when the length really changes. Resetting snaps the gain to its target, which
    // would cut short a ramp under way.
    if (rampSeconds != seconds)
    {
        rampSeconds = seconds;
        prepare (sampleRate);
    }
}

void BlockProcessing::OutputStage::continueFrom (const OutputStage& other)
{
    // The stage keeps its own target but starts from the other stage's current gain, then ramps on
    // from there.
    const auto target = gain.getTargetValue();
    gain.setCurrentAndTargetValue (other.gain.getCurrentValue());
    gain.setTargetValue (target);
}

void BlockProcessing::OutputStage::process (const juce::dsp::AudioBlock<float>& block)
{
    // juce::dsp::Gain<float>: one gain per sample, each channel times it.
    const auto numSamples = block.getNumSamples();

    // One ramp step per sample, the same step applied to every channel.
    for (size_t i = 0; i < numSamples; ++i)
    {
        const float g = gain.getNextValue();

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            block.getChannelPointer (channel)[i] *= g;
    }
}
} // namespace ReferenceSignalPath
