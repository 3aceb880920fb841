/*
 * Oversamples up to two channels by 2^order through cascaded half-band polyphase allpass stages
 * designed with JUCE's FilterDesign, and brings them back down. The constructor designs each
 * stage's up and down structures, packs their allpass coefficients into lanes of Cascades (direct
 * or delayed path, left or right), and sums the stage latencies at base rate. initProcessing sizes
 * the buffers and must come first. processSamplesUp fills oversampled, which processSamplesDown
 * later reads back. Each pass runs the instruction-set kernel if it accepts these stages, else a
 * per-sample path over the same states, and then snaps the up or down states to zero.
 */
#include "engine/dsp/HalfBandOversampler.h"

#include "engine/dsp/InstructionSets.h"

#include <algorithm>

namespace
{
using OversamplingKernels::Cascades;
using OversamplingKernels::Stage;
using Structure = juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure;

/** The single high-order IIR filter equivalent to a polyphase allpass structure, as JUCE's
    half-band stage forms it to measure its latency. */
juce::dsp::IIR::Coefficients<float> equivalentFilter (const Structure& structure)
{
    using Polynomial = juce::dsp::Polynomial<float>;
    constexpr auto one = 1.0f;

    // Multiplies each filter's numerator and denominator into running products. Raw coefficients
    // hold b0..bN and then a1..aN, with a0 taken as 1, hence the leading 1.0f in each denominator.
    const auto productOf = [] (const juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>& path,
                               Polynomial& numerator,
                               Polynomial& denominator)
    {
        for (auto* filter : path)
        {
            const auto* c = filter->getRawCoefficients();

            if (filter->getFilterOrder() == 1)
            {
                numerator = numerator.getProductWith (Polynomial ({ c[0], c[1] }));
                denominator = denominator.getProductWith (Polynomial ({ 1.0f, c[2] }));
            }
            else
            {
                numerator = numerator.getProductWith (Polynomial ({ c[0], c[1], c[2] }));
                denominator = denominator.getProductWith (Polynomial ({ 1.0f, c[3], c[4] }));
            }
        }
    };

    Polynomial numerator1 ({ one }), denominator1 ({ one }), numerator2 ({ one }), denominator2 ({ one });
    productOf (structure.directPath, numerator1, denominator1);
    productOf (structure.delayedPath, numerator2, denominator2);

    // The two paths are summed as rational functions: N1/D1 + N2/D2 = (N1·D2 + N2·D1) / (D1·D2).
    auto numerator = numerator1.getProductWith (denominator2).getSumWith (numerator2.getProductWith (denominator1));
    auto denominator = denominator1.getProductWith (denominator2);

    juce::dsp::IIR::Coefficients<float> coefficients;
    // Emptied so that the array ends up holding only the terms added below.
    coefficients.coefficients.clear();
    // Dividing by the denominator's constant term makes a0 an implicit 1. The numerator terms are
    // stored first, then the denominator terms from degree 1.
    const auto inversion = one / denominator[0];

    for (int i = 0; i <= numerator.getOrder(); ++i)
        coefficients.coefficients.add (numerator[i] * inversion);

    for (int i = 1; i <= denominator.getOrder(); ++i)
        coefficients.coefficients.add (denominator[i] * inversion);

    return coefficients;
}

/** The group delay of a structure at a very low frequency, in samples of its rate. */
double delayOf (const Structure& structure)
{
    // Group delay is taken as −phase / (2πf) at f = 0.0001 of a sample rate of 1, where the phase
    // is nearly linear. A phase of −0.00062832 rad gives 1 sample.
    return -(equivalentFilter (structure).getPhaseForFrequency (0.0001, 1.0)) / (0.0001 * juce::MathConstants<double>::twoPi);
}

/** The allpass coefficients of a structure, direct path first, then the delayed path without
    its leading pure delay, laid into the lanes of the cascades. */
Cascades cascadesOf (const Structure& structure)
{
    // Each filter's first coefficient is its allpass alpha. Index 0 of the delayed path is
    // skipped, as the function comment describes.
    juce::Array<float> alphas;

    for (int i = 0; i < structure.directPath.size(); ++i)
        alphas.add (structure.directPath.getObjectPointer (i)->coefficients[0]);

    for (int i = 1; i < structure.delayedPath.size(); ++i)
        alphas.add (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    // Of 7 alphas, the delayed lanes get 3 and the direct lanes 4.
    const int total = alphas.size();
    const int delayed = total / 2;
    const int direct = total - delayed;

    // JUCE's designs for these widths and attenuations have at most 4 filters per path.
    jassert (direct <= OversamplingKernels::maximumFiltersPerPath);

    Cascades cascades;
    // Clamped so that the coefficient arrays are never overrun even when assertions are compiled
    // out.
    cascades.direct = std::min (direct, OversamplingKernels::maximumFiltersPerPath);
    // delayed is at most direct by construction, and it is clamped again after direct's own clamp.
    cascades.delayed = std::min (delayed, cascades.direct);

    for (int j = 0; j < cascades.direct; ++j)
    {
        const float directAlpha = alphas[j];
        const float delayedAlpha = j < cascades.delayed ? alphas[direct + j] : 0.0f;
        // Lane layout: 0 left direct, 1 right direct, 2 left delayed, 3 right delayed, as
        // throughCascade indexes them. Delayed lanes past the delayed count hold 0.
        cascades.coefficients[j] = { { directAlpha, directAlpha, delayedAlpha, delayedAlpha } };
    }

    return cascades;
}

const OversamplingKernels::KernelTable& kernelsInForce() noexcept
{
    // A table of null kernels, returned for scalar so that both passes take the per-sample paths.
    static constexpr OversamplingKernels::KernelTable none { nullptr, nullptr };

    switch (InstructionSets::inForce())
    {
        case InstructionSet::sse2: return OversamplingKernels::sse2Table;
        case InstructionSet::avx2: return OversamplingKernels::avx2Table;
        case InstructionSet::avx512: return OversamplingKernels::avx512Table;
        case InstructionSet::scalar: break;
    }

    return none;
}

/** One sample through a cascade of first-order allpass filters, as JUCE's half-band stage
    runs it; 'lane' picks the channel and the path out of the cascades' lanes. */
float throughCascade (Cascades& cascades, int count, int lane, float input) noexcept
{
    // Each filter computes y = alpha·x + s and then updates s = x − alpha·y in place, so samples
    // must pass in order through a lane's states.
    for (int j = 0; j < count; ++j)
    {
        const auto alpha = cascades.coefficients[j].lane[lane];
        auto& state = cascades.states[j].lane[lane];
        const auto output = alpha * input + state;
        state = input - alpha * output;
        input = output;
    }

    return input;
}
} // namespace

HalfBandOversampler::HalfBandOversampler (int order)
{
    jassert (order >= 1 && order <= OversamplingKernels::maximumStages);
    // The order is clamped to 1..maximumStages, so stage arrays stay in range in release builds.
    stages.count = juce::jlimit (1, OversamplingKernels::maximumStages, order);

    // JUCE's stages for the half-band polyphase IIR type at maximum quality.
    constexpr float transitionWidthUp = 0.10f, transitionWidthDown = 0.12f;
    constexpr float attenuationStartUp = -90.0f, attenuationStartDown = -75.0f;
    constexpr float attenuationStepUp = 10.0f, attenuationStepDown = 10.0f;

    float factor = 1.0f;

    for (int n = 0; n < stages.count; ++n)
    {
        // The first stage, next to the base rate, gets half the transition width. Attenuation
        // rises 10 dB per later stage: up −90, −80, …; down −75, −65, ….
        const auto widthUp = transitionWidthUp * (n == 0 ? 0.5f : 1.0f);
        const auto widthDown = transitionWidthDown * (n == 0 ? 0.5f : 1.0f);
        const auto attenuationUp = attenuationStartUp + attenuationStepUp * (float) n;
        const auto attenuationDown = attenuationStartDown + attenuationStepDown * (float) n;

        const auto structureUp = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (widthUp, attenuationUp);
        const auto structureDown = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (widthDown, attenuationDown);

        auto stageLatency = static_cast<float> (delayOf (structureUp));
        stageLatency += static_cast<float> (delayOf (structureDown));

        auto& stage = stages.stage[n];
        stage.up = cascadesOf (structureUp);
        stage.down = cascadesOf (structureDown);

        // Each stage's latency counts at its own rate.
        factor *= 2.0f;
        // Dividing by the stage's output rate gives base-rate samples. At order 2, stage latencies
        // L0 and L1 add L0/2 + L1/4.
        latency += stageLatency / factor;
    }
}

void HalfBandOversampler::initProcessing (size_t maximumNumberOfSamplesBeforeOversampling)
{
    const auto maximum = (int) maximumNumberOfSamplesBeforeOversampling;

    // The last stage writes here: at order 3 with 512 base samples, that is 4096 per channel.
    // intermediate[k] holds stage k's output at 2^(k+1) times the rate, and the down pass reuses
    // it.
    oversampled.setSize (2, maximum << stages.count, false, false, true);

    for (int k = 0; k + 1 < stages.count; ++k)
        intermediate[(size_t) k].setSize (2, maximum << (k + 1), false, false, true);

    // Until this is set, processSamplesUp returns an empty block and processSamplesDown does
    // nothing.
    isReady = true;
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (int k = 0; k < stages.count; ++k)
    {
        auto& stage = stages.stage[k];

        for (auto* cascades : { &stage.up, &stage.down })
            for (auto& state : cascades->states)
                state = {};

        // Holds each channel's previous delayed-path output in the downsampler, in lanes 2 and 3.
        stage.downDelay = {};
    }

    oversampled.clear();

    for (auto& buffer : intermediate)
        buffer.clear();
}

juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept
{
    if (! isReady)
        return {};

    const auto numSamples = (int) inputBlock.getNumSamples();
    const auto* left = inputBlock.getChannelPointer (0);
    // Mono input passes a null right channel, which the per-sample path treats as silence.
    const auto* right = inputBlock.getNumChannels() > 1 ? inputBlock.getChannelPointer (1) : nullptr;
    const auto& kernels = kernelsInForce();

    // A kernel returns false when it has no code for these stages. Then the per-sample path runs
    // over the same states, and so do scalar builds.
    if (kernels.up == nullptr || ! kernels.up (stages, left, right, numSamples, oversampled.getWritePointer (0), oversampled.getWritePointer (1)))
        processSamplesUpOneByOne (inputBlock, numSamples);

    snapStatesToZero (&Stage::up);

    // A view of the oversampled buffer, numSamples << count long. processSamplesDown reads this
    // same buffer, so the caller must work on it in place.
    return juce::dsp::AudioBlock<float> (oversampled).getSubBlock (0, (size_t) numSamples << stages.count);
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept
{
    if (! isReady)
        return;

    const auto numSamples = (int) outputBlock.getNumSamples();
    auto* left = outputBlock.getChannelPointer (0);
    auto* right = outputBlock.getNumChannels() > 1 ? outputBlock.getChannelPointer (1) : nullptr;
    const auto& kernels = kernelsInForce();

    if (kernels.down == nullptr || ! kernels.down (stages, oversampled.getReadPointer (0), oversampled.getReadPointer (1), numSamples, left, right))
        processSamplesDownOneByOne (outputBlock, numSamples);

    snapStatesToZero (&Stage::down);
}

bool HalfBandOversampler::runsVectorKernels() const noexcept
{
    // The kernels tell whether they have code for these filters; on a copy, with no samples.
    const auto& kernels = kernelsInForce();
    // Probing uses a copy so the real states are left alone, and zero samples so nothing is read
    // or written.
    auto copy = stages;
    float none[2] {};

    return kernels.up != nullptr && kernels.down != nullptr
        && kernels.up (copy, none, none, 0, none, none) && kernels.down (copy, none, none, 0, none, none);
}

void HalfBandOversampler::processSamplesUpOneByOne (const juce::dsp::AudioBlock<const float>& inputBlock, int numSamples) noexcept
{
    const bool stereoInput = inputBlock.getNumChannels() > 1;
    int length = numSamples;

    for (int k = 0; k < stages.count; ++k)
    {
        auto& cascades = stages.stage[k].up;
        // The last stage writes oversampled; earlier stages write intermediate[k], which the next
        // stage reads.
        auto& destination = k + 1 == stages.count ? oversampled : intermediate[(size_t) k];

        for (int channel = 0; channel < 2; ++channel)
        {
            const float* input = k == 0 ? (channel == 0 || stereoInput ? inputBlock.getChannelPointer ((size_t) channel) : nullptr)
                                        : intermediate[(size_t) k - 1].getReadPointer (channel);
            auto* output = destination.getWritePointer (channel);

            for (int i = 0; i < length; ++i)
            {
                const float sample = input != nullptr ? input[i] : 0.0f; // mono: a silent right channel
                // Each input sample yields two outputs, the direct path's at the even index and
                // the delayed path's at the odd one: input 3 fills outputs 6 and 7.
                output[i << 1] = throughCascade (cascades, cascades.direct, channel, sample);
                output[(i << 1) + 1] = throughCascade (cascades, cascades.delayed, 2 + channel, sample);
            }
        }

        length <<= 1;
    }
}

void HalfBandOversampler::processSamplesDownOneByOne (juce::dsp::AudioBlock<float>& outputBlock, int numSamples) noexcept
{
    const bool stereoOutput = outputBlock.getNumChannels() > 1;

    // Stages run from the highest rate down to the base rate, the reverse of the up pass.
    for (int k = stages.count - 1; k >= 0; --k)
    {
        auto& stage = stages.stage[k];
        const auto& source = k + 1 == stages.count ? oversampled : intermediate[(size_t) k];
        // The count of this stage's outputs, each made from two inputs. With 128 base samples,
        // stage 1 turns 512 inputs into 256 outputs.
        const int length = numSamples << k;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* input = source.getReadPointer (channel);
            float* output = k > 0 ? intermediate[(size_t) k - 1].getWritePointer (channel)
                                  : (channel == 0 || stereoOutput ? outputBlock.getChannelPointer ((size_t) channel) : nullptr);
            auto& delay = stage.downDelay.lane[2 + channel];

            for (int i = 0; i < length; ++i)
            {
                const auto directOut = throughCascade (stage.down, stage.down.direct, channel, input[i << 1]);
                const auto delayedOut = throughCascade (stage.down, stage.down.delayed, 2 + channel, input[(i << 1) + 1]);

                // The direct output is averaged with the delayed path's output from the previous
                // step, which the delay lane carries across samples and blocks.
                const auto sample = (delay + directOut) * 0.5f;
                delay = delayedOut;

                if (output != nullptr) // mono: the right channel is computed and dropped
                    output[i] = sample;
            }
        }
    }
}

// The pointer to member picks the up or down cascades, so one loop serves both passes. Only the
// lanes in use are snapped: direct count in lanes 0–1, delayed count in lanes 2–3.
void HalfBandOversampler::snapStatesToZero (Cascades Stage::*direction) noexcept
{
    // JUCE's snapping after each pass of a stage: states of magnitude 1e-8 or less, and NaN,
    // become +0. (The downsampler's delay is not snapped.)
    for (int k = 0; k < stages.count; ++k)
    {
        auto& cascades = stages.stage[k].*direction;

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int j = 0; j < cascades.direct; ++j)
                juce::dsp::util::snapToZero (cascades.states[j].lane[channel]);

            for (int j = 0; j < cascades.delayed; ++j)
                juce::dsp::util::snapToZero (cascades.states[j].lane[2 + channel]);
        }
    }
}
