#include "engine/PluginProcessor.h"

#include "engine/OffsetPlayHead.h"
#include "gui/PluginEditor.h"

namespace
{
constexpr double outputRampSeconds = 0.02;
} // namespace

OrvCompressorAudioProcessor::OrvCompressorAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)),
      mainParameters (*this, nullptr, "parameters", createParameterLayout()),
      smallUIParameters (*this, nullptr, "smallUIParams", createSmallUIParameterLayout())
{
    connectParameters();
    connectSmallUIParameters();

    startTimer (200);
}

OrvCompressorAudioProcessor::~OrvCompressorAudioProcessor()
{
    // The timer reads the parameters: stop it before any member goes.
    stopTimer();
}

//==============================================================================
const juce::String OrvCompressorAudioProcessor::getName() const { return "Quellmark"; }

double OrvCompressorAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool OrvCompressorAudioProcessor::acceptsMidi() const { return false; }
bool OrvCompressorAudioProcessor::producesMidi() const { return false; }
bool OrvCompressorAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* OrvCompressorAudioProcessor::createEditor()
{
    return new OrvCompressorAudioProcessorEditor (*this);
}

bool OrvCompressorAudioProcessor::hasEditor() const { return true; }

int OrvCompressorAudioProcessor::getNumPrograms() { return 1; }
int OrvCompressorAudioProcessor::getCurrentProgram() { return 0; }
void OrvCompressorAudioProcessor::setCurrentProgram (int) {}
// The one program needs a name: hosts list it in their preset menus, and a VST3 host's program
// scan refuses a program without one.
const juce::String OrvCompressorAudioProcessor::getProgramName (int) { return "Default"; }
void OrvCompressorAudioProcessor::changeProgramName (int, const juce::String&) {}

bool OrvCompressorAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& mainOutput = layouts.getMainOutputChannelSet();

    if (mainOutput != juce::AudioChannelSet::mono() && mainOutput != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == mainOutput;
}

//==============================================================================
void OrvCompressorAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The editors' meter smoothers ramp at this rate; each editor resets its own at its next tick.
    meterFeed.prepare (sampleRate);

    const auto numChannels = getTotalNumOutputChannels();

    const juce::dsp::ProcessSpec spec { sampleRate,
                                        (juce::uint32) juce::jmax (0, maximumExpectedSamplesPerBlock),
                                        (juce::uint32) numChannels };
    compressor.prepare (spec);

    outputGain.prepare (spec);
    simpleOutputGain.prepare (spec);

    preparedBlockSize = juce::jmax (0, maximumExpectedSamplesPerBlock);
    preparedSampleRate = sampleRate;

    bypassDelay.reset();

    // A host reads the latency as soon as it has prepared the plug-in, on the thread it
    // prepared it on.
    updateReportedLatency();
}

void OrvCompressorAudioProcessor::releaseResources()
{
    compressor.reset();
}

void OrvCompressorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // An empty block (hosts send them, e.g. to pass parameter changes) does nothing at all: it
    // must not count as a block of the signal path. Nothing is sized for audio before the first
    // prepareToPlay.
    if (buffer.getNumSamples() == 0 || preparedBlockSize == 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    // Read once per block: the side-chain copy and the compressor's choice of detector must agree.
    const bool sidechainEnabled = compressor.sidechainEnabledParam->get();

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= preparedBlockSize)
    {
        processChunk (buffer, sidechainEnabled, getPlayHead());
        return;
    }

    // A host may send more samples than it announced; the work buffers are sized for the
    // announced maximum, so such a block is processed as consecutive blocks of that size, each
    // seeing the song position at its own start.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(),
                                        buffer.getNumChannels(),
                                        start,
                                        juce::jmin (preparedBlockSize, numSamples - start));

        if (auto* hostPlayHead = getPlayHead(); hostPlayHead != nullptr && start > 0)
        {
            OffsetPlayHead chunkPlayHead (*hostPlayHead, preparedSampleRate, start);
            processChunk (chunk, sidechainEnabled, &chunkPlayHead);
        }
        else
        {
            processChunk (chunk, sidechainEnabled, hostPlayHead);
        }
    }
}

void OrvCompressorAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, bool sidechainEnabled, juce::AudioPlayHead* chunkPlayHead)
{
    const auto numSamples = buffer.getNumSamples();
    const auto totalNumInputChannels = getTotalNumInputChannels();
    const auto totalNumOutputChannels = getTotalNumOutputChannels();

    auto mainBus = getBusBuffer (buffer, true, 0);
    juce::dsp::AudioBlock<float> block (mainBus);
    juce::dsp::ProcessContextReplacing<float> context (block);

    if (sidechainEnabled)
    {
        const auto* sidechainBus = getBus (true, 1);
        const bool keyFromSidechainBus = sidechainBus != nullptr && sidechainBus->isEnabled();

        compressor.sidechainBuffer.makeCopyOf (keyFromSidechainBus ? getBusBuffer (buffer, true, 1) : mainBus, true);
    }

    compressor.setSidechainEnabledForBlock (sidechainEnabled);

    BlockLevels levels;
    levels.input = measurePeaks (mainBus);
    const auto inputPeak = levels.input.all;

    for (auto channel = totalNumInputChannels; channel < totalNumOutputChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    outputGain.setGainDecibels (outputParam->get());
    outputGain.setRampDurationSeconds (outputRampSeconds);
    simpleOutputGain.setGainDecibels (compressor.outputSmallUIParam->get());
    simpleOutputGain.setRampDurationSeconds (outputRampSeconds);

    compressor.applyParameters (inputPeak, chunkPlayHead, numSamples);

    // Bypassed, the main channels pass as they came, late by the latency the host compensates.
    if (compressor.bypassParam->get())
    {
        bypassDelay.delay (mainBus, reportedLatencySamples.load());
        compressor.skipBlock();
        meterFeed.publishBypassed();
        return;
    }

    bypassDelay.remember (mainBus);

    // The output stage of the active interface. Its gain depends on the settings alone, not on
    // what the compressor does to the block, so it is set first and the compressor can form
    // the stage's ramp alongside its own work.
    auto& outputStage = activeOutputStage();
    outputStage.setGainDecibels (outputGainDecibels());

    compressor.process (context, outputStage);
    levels.compressed = measurePeaks (mainBus);
    outputStage.process (context);

    levels.output = measurePeaks (mainBus);
    levels.deepestReductionDb = compressor.reductionStage.deepestReductionDb.load();
    meterFeed.publish (levels);
}

GainStage& OrvCompressorAudioProcessor::activeOutputStage() noexcept
{
    return compressor.simpleInterfaceParam->get() ? simpleOutputGain : outputGain;
}

float OrvCompressorAudioProcessor::outputGainDecibels() const
{
    // The automatic make-up, or the interface's own output gain.
    if (compressor.simpleInterfaceParam->get())
        return compressor.makeupSmallUIParam->get() ? compressor.computeAutoMakeupDb() : compressor.outputSmallUIParam->get();

    return compressor.makeupParam->get() ? compressor.computeAutoMakeupDb() : outputParam->get();
}

void OrvCompressorAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.getNumSamples() == 0)
        return;

    compressor.skipBlock();

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    auto mainBus = getBusBuffer (buffer, true, 0);
    bypassDelay.delay (mainBus, reportedLatencySamples.load());

    // The editors show the host's bypass as they show the plug-in's own.
    meterFeed.publishBypassed();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvCompressorAudioProcessor();
}
