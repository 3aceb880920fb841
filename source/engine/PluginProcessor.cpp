#include "engine/PluginProcessor.h"

#include "engine/OffsetPlayHead.h"
#include "gui/PluginEditor.h"

namespace
{
constexpr double outputRampSeconds = 0.02;

// The host learns of a latency change, and sees the simple interface's preset values, within
// this period (plus the message thread's delay).
constexpr int reportPeriodMs = 10;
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

    startTimer (reportPeriodMs);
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
    preparedBlockSize = juce::jmax (0, maximumExpectedSamplesPerBlock);
    preparedSampleRate = sampleRate;

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) preparedBlockSize, (juce::uint32) numChannels };
    compressor.prepare (spec);

    // The output stages start at the gain of their first piece, as new ones do.
    for (auto* stage : { &outputGain, &simpleOutputGain })
    {
        stage->setRampDurationSeconds (0.0);
        stage->prepare (spec);
    }

    lastOutputStage = nullptr;

    bypassDelay.reset();
    bypassedAudio.setSize (2, juce::jmax (1, preparedBlockSize));
    bypassFade.prepare (sampleRate, Crossfade::switchSeconds);
    nothingProcessedSincePrepare = true;

    // A host reads the latency as soon as it has prepared the plug-in, on the thread it
    // prepared it on.
    updateReportedLatency();
}

void OrvCompressorAudioProcessor::releaseResources()
{
    // Nothing is freed or cleared: a host that processes again without preparing carries on
    // where it stopped, and the next prepareToPlay starts afresh.
}

void OrvCompressorAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processInPieces (buffer, false);
}

void OrvCompressorAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processInPieces (buffer, true);
}

void OrvCompressorAudioProcessor::processInPieces (juce::AudioBuffer<float>& buffer, bool hostBypassed)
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
    auto* hostPlayHead = getPlayHead();

    // The compressor's clock follows the host's timeline while it plays.
    if (const auto position = compressor.clockPositionOnTimeline (hostPlayHead, numSamples); position >= 0)
        compressor.moveClock (position);

    for (int start = 0; start < numSamples;)
    {
        const auto length = juce::jmin (numSamples - start, preparedBlockSize, compressor.samplesToNextGridPoint());
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

        if (hostPlayHead != nullptr && start > 0)
        {
            OffsetPlayHead piecePlayHead (*hostPlayHead, preparedSampleRate, start);
            processPiece (piece, sidechainEnabled, hostBypassed, &piecePlayHead);
        }
        else
        {
            processPiece (piece, sidechainEnabled, hostBypassed, hostPlayHead);
        }

        start += length;
    }
}

void OrvCompressorAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, bool sidechainEnabled, bool hostBypassed, juce::AudioPlayHead* piecePlayHead)
{
    const auto numSamples = buffer.getNumSamples();
    auto mainBus = getBusBuffer (buffer, true, 0);
    juce::dsp::AudioBlock<float> block (mainBus);
    juce::dsp::ProcessContextReplacing<float> context (block);

    BlockLevels levels;
    levels.input = measurePeaks (mainBus);

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    compressor.setSidechainEnabledForBlock (sidechainEnabled);
    compressor.applyParameters (levels.input.all, piecePlayHead, numSamples);

    // The side-chain, for the path in force or the one fading out.
    if (sidechainEnabled || compressor.keysFromSidechain())
    {
        const auto* sidechainBus = getBus (true, 1);
        const bool keyFromSidechainBus = sidechainBus != nullptr && sidechainBus->isEnabled();

        compressor.sidechainBuffer.makeCopyOf (keyFromSidechainBus ? getBusBuffer (buffer, true, 1) : mainBus, true);
    }

    // The output stage of the active interface. Its gain depends on the settings alone, not on
    // what the compressor does to the piece, so it is set first and the compressor can form
    // the stage's ramp alongside its own work.
    auto& outputStage = activeOutputStage();
    outputStage.setGainDecibels (outputGainDecibels());
    outputGain.setRampDurationSeconds (outputRampSeconds);
    simpleOutputGain.setRampDurationSeconds (outputRampSeconds);

    // Either bypass fades the processed audio out and in (the first piece after a prepare
    // starts where the switches are). Bypassed, the main channels pass as they came, late by
    // the latency the host compensates.
    const bool processed = ! (hostBypassed || compressor.bypassParam->get());

    if (std::exchange (nothingProcessedSincePrepare, false))
        bypassFade.jumpTo (processed);
    else
        bypassFade.fadeTowards (processed);

    if (bypassFade.restsAtFirst())
    {
        compressor.skip (block);
        bypassDelay.delay (mainBus, reportedLatencySamples.load());
        meterFeed.publishBypassed();
        return;
    }

    juce::AudioBuffer<float> bypassed;

    if (bypassFade.isFading())
    {
        bypassed.setDataToReferTo (bypassedAudio.getArrayOfWritePointers(), mainBus.getNumChannels(), numSamples);

        for (int channel = 0; channel < mainBus.getNumChannels(); ++channel)
            bypassed.copyFrom (channel, 0, mainBus, channel, 0, numSamples);

        bypassDelay.delay (bypassed, reportedLatencySamples.load());
    }
    else
    {
        bypassDelay.remember (mainBus);
    }

    compressor.process (context, outputStage);
    levels.compressed = measurePeaks (mainBus);
    outputStage.process (context);
    lastOutputStage = &outputStage;

    if (bypassFade.isFading())
        bypassFade.mix (block, juce::dsp::AudioBlock<const float> (bypassed));

    // Fading into a bypass, the meters show the bypass at once.
    if (! processed)
    {
        meterFeed.publishBypassed();
        return;
    }

    levels.output = measurePeaks (mainBus);
    levels.deepestReductionDb = compressor.reductionStage.deepestReductionDb.load();
    meterFeed.publish (levels);
}

GainStage& OrvCompressorAudioProcessor::activeOutputStage() noexcept
{
    auto& stage = compressor.simpleInterfaceParam->get() ? simpleOutputGain : outputGain;

    // A switch of face: the output gain carries on from where the other face's stage was.
    if (lastOutputStage != nullptr && lastOutputStage != &stage)
        stage.continueFrom (*lastOutputStage);

    return stage;
}

float OrvCompressorAudioProcessor::outputGainDecibels() const
{
    // The automatic make-up, or the interface's own output gain.
    if (compressor.simpleInterfaceParam->get())
        return compressor.makeupSmallUIParam->get() ? compressor.computeAutoMakeupDb() : compressor.outputSmallUIParam->get();

    return compressor.makeupParam->get() ? compressor.computeAutoMakeupDb() : outputParam->get();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvCompressorAudioProcessor();
}
