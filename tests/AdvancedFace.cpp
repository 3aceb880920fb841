#include "AdvancedFace.h"

#include "gui/lookandfeel/Palette.h"

#include <atomic>
#include <type_traits>

namespace
{
/** Every component of a type below root, root included. */
template <typename Type>
void collect (juce::Component& component, std::vector<Type*>& found)
{
    if (auto* match = dynamic_cast<Type*> (&component))
        found.push_back (match);

    for (auto* child : component.getChildren())
        collect (*child, found);
}

template <typename Type>
std::vector<Type*> allOf (juce::Component& root)
{
    std::vector<Type*> found;
    collect (root, found);
    return found;
}

/** The peak of a block, or of one channel, in dB with the floor -60. */
float blockDb (const juce::AudioBuffer<float>& block)
{
    return juce::Decibels::gainToDecibels (block.getMagnitude (0, block.getNumSamples()), -60.0f);
}

float channelDb (const juce::AudioBuffer<float>& block, int channel)
{
    if (channel >= block.getNumChannels())
        return -60.0f;

    return (float) (int) juce::Decibels::gainToDecibels (block.getMagnitude (channel, 0, block.getNumSamples()), -60.0f);
}

/** A gain-computer setting as the message thread may read it: the field itself once it is an
    atomic, else the parameter that sets it. */
template <typename Field>
float setting (const Field& field, float parameterValue)
{
    if constexpr (std::is_same_v<Field, std::atomic<float>>)
        return field.load();
    else
        return parameterValue;
}
} // namespace

AdvancedFace::AdvancedFace (OrvCompressorAudioProcessor& owner) : processor (owner)
{
    auto* simpleInterface = processor.mainParameters.getParameter ("simpleInterface");
    simpleInterface->setValueNotifyingHost (0.0f);

    editor.reset (processor.createEditor());
    editorTick = dynamic_cast<juce::Timer*> (editor.get());

    // An editor whose advanced panel does not show its histogram yet is no face to measure:
    // then the face is a panel of its own, as before the editor ticked.
    if (editorTick != nullptr && allOf<Gui::Histogram> (*editor).empty())
        editorTick = nullptr;

    if (editorTick == nullptr)
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();

        panel = std::make_unique<Gui::AdvancedGUI> (processor);
        layOutPanel();

        for (auto* block : { &inputBlock, &compressedBlock, &outputBlock })
        {
            block->setSize (processor.getTotalNumOutputChannels(), processor.getBlockSize());
            block->clear();
        }
    }
}

AdvancedFace::~AdvancedFace()
{
    if (editor != nullptr)
        processor.editorBeingDeleted (editor.get());
}

juce::Component& AdvancedFace::root()
{
    if (editor != nullptr)
        return *editor;

    return *panel;
}

Gui::Histogram& AdvancedFace::histogram()
{
    return *allOf<Gui::Histogram> (root()).front();
}

std::vector<Gui::Meter*> AdvancedFace::meters()
{
    return allOf<Gui::Meter> (root());
}

void AdvancedFace::tick()
{
    if (editorTick != nullptr)
        editorTick->timerCallback();
    else
        tickLikeTheEditor();
}

void AdvancedFace::tickMeterTimers()
{
    for (auto* meter : allOf<Gui::MagnitudeMeter> (root()))
        static_cast<juce::Timer*> (meter)->timerCallback();

    for (auto* meter : allOf<Gui::GainReductionMeter> (root()))
        static_cast<juce::Timer*> (meter)->timerCallback();
}

void AdvancedFace::paint (juce::Image& image)
{
    if (standInLayout)
        copyGainComputerSettings();

    juce::Graphics g (image);
    root().paintEntireComponent (g, true);
}

void AdvancedFace::tickLikeTheEditor()
{
    processor.inputFifo.pull (inputBlock);
    processor.compressedFifo.pull (compressedBlock);
    processor.outputFifo.pull (outputBlock);

    const auto inputDb = blockDb (inputBlock);
    const auto inputLeftDb = channelDb (inputBlock, 0);
    const auto inputRightDb = channelDb (inputBlock, inputBlock.getNumChannels() == 1 ? 0 : 1);
    const auto gainReductionDb = processor.compressor.reductionStage.deepestReductionDb.load();
    const auto compressedDb = blockDb (compressedBlock);
    const auto outputLeftDb = channelDb (outputBlock, 0);
    const auto outputRightDb = channelDb (outputBlock, outputBlock.getNumChannels() == 1 ? 0 : 1);

    processor.updateOverallInputLevel (inputDb);
    processor.updateOutputLevel (outputLeftDb, 0);
    processor.updateOutputLevel (outputRightDb, 1);
    processor.updateInputLevel (inputLeftDb, 0);
    processor.updateInputLevel (inputRightDb, 1);

    panel->updateMeters (processor.overallInputLevel.getCurrentValue(),
                         processor.inputLevelLeft.getCurrentValue(),
                         processor.inputLevelRight.getCurrentValue(),
                         processor.outputLevelLeft.getCurrentValue(),
                         processor.outputLevelRight.getCurrentValue(),
                         inputDb,
                         gainReductionDb,
                         compressedDb);
}

void AdvancedFace::layOutPanel()
{
    panel->setSize (width, height);

    auto& outputMeter = panel->outputMeter;
    auto& inputMeter = panel->inputMeter;
    auto& display = panel->histogram;
    auto& thresholdSlider = panel->thresholdSlider;

    // A panel that does not place its meters yet gets them where the editor shows them, and
    // the histogram gets the gain computer's settings before each paint as the panel will.
    if (display.getParentComponent() == panel.get())
        return;

    standInLayout = true;

    for (auto* meter : { &outputMeter, &inputMeter })
    {
        meter->backgroundColour = panelColour;
        meter->textColour = juce::Colours::grey;
    }

    outputMeter.levelOnly = false;
    inputMeter.levelOnly = true;

    panel->addAndMakeVisible (outputMeter);
    panel->addAndMakeVisible (display);
    panel->addAndMakeVisible (inputMeter);
    panel->addAndMakeVisible (thresholdSlider);

    outputMeter.setBounds (596, 45, 54, 319);
    display.setBounds (54, 62, 542, 302);
    inputMeter.setBounds (0, 45, 54, 319);
    thresholdSlider.setBounds (54, 364, 100, 100);
}

void AdvancedFace::copyGainComputerSettings()
{
    auto& display = panel->histogram;
    const auto& stage = processor.compressor.reductionStage;
    const auto& compressor = processor.compressor;

    display.thresholdDb = setting (stage.thresholdDb, compressor.thresholdParam->get());
    display.kneeWidthDb = setting (stage.kneeWidthDb, compressor.kneeParam->get());
    display.ratio = setting (stage.ratio, compressor.ratioParam->get());
}
