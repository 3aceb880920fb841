#include "reference/PreviousFaces.h"

#include "gui/AdvancedGUI.h"
#include "gui/SimpleGUI.h"
#include "gui/lookandfeel/Palette.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float floorDb = -60.0f;
constexpr int stepsPerTick = 256;

// The block measurements of the tick, as they were.
float peakDb (float magnitude)
{
    if (std::isinf (magnitude))
        magnitude = std::numeric_limits<float>::max();

    return juce::Decibels::gainToDecibels (magnitude, floorDb);
}

float blockDb (const juce::AudioBuffer<float>& block)
{
    return peakDb (block.getMagnitude (0, block.getNumSamples()));
}

float channelDb (const juce::AudioBuffer<float>& block, int channel)
{
    if (channel >= block.getNumChannels())
        return floorDb;

    return std::trunc (peakDb (block.getMagnitude (channel, 0, block.getNumSamples())));
}

std::pair<float, float> channelPairDb (const juce::AudioBuffer<float>& block)
{
    const auto left = channelDb (block, 0);
    return { left, block.getNumChannels() == 1 ? left : channelDb (block, 1) };
}

// The meter smoothers' steps, as the processor took them: a higher level at once, a lower one
// along the ramp; while bypassed a fall toward the floor, twice as fast for the overall level.
using Smoother = juce::LinearSmoothedValue<float>;

void followLevel (Smoother& smoother, float levelDb)
{
    if (smoother.getCurrentValue() > levelDb)
        smoother.setTargetValue (levelDb);
    else
        smoother.setCurrentAndTargetValue (levelDb);
}

/** One tick of a channel pair: each channel's level, or while bypassed both channels falling
    (the processor was told of each channel in turn, so a bypassed pair moved twice). */
void stepPair (Smoother& left, Smoother& right, float leftDb, float rightDb, bool bypassed)
{
    if (bypassed)
    {
        for (auto* smoother : { &left, &right })
        {
            smoother->skip (2 * stepsPerTick);
            smoother->setTargetValue (floorDb);
        }

        return;
    }

    left.skip (stepsPerTick);
    followLevel (left, leftDb);
    right.skip (stepsPerTick);
    followLevel (right, rightDb);
}

/** Puts the previous component in the place of the plug-in's own: the same bounds, the same
    place among its siblings (which decides what lies in front), shown instead of it. */
void replace (juce::Component& own, juce::Component& previous)
{
    auto* parent = own.getParentComponent();
    jassert (parent != nullptr);
    parent->addChildComponent (previous, parent->getIndexOfChildComponent (&own));
    previous.setBounds (own.getBounds());
    previous.setVisible (own.isVisible());
    own.setVisible (false);
}

/** Nothing was drawn into kept images before. */
void drawEverythingDirectly (juce::Component& component)
{
    component.setBufferedToImage (false);

    for (auto* child : component.getChildren())
        drawEverythingDirectly (*child);
}

template <typename Panel>
Panel* panelOf (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* panel = dynamic_cast<Panel*> (child))
            return panel;

    return nullptr;
}
} // namespace

PreviousEditor::PreviousEditor (OrvCompressorAudioProcessor& processorToShow, bool showSimpleFace)
    : processor (processorToShow)
{
    auto& simpleInterface = *processor.compressor.simpleInterfaceParam;
    simpleInterface.setValueNotifyingHost (0.0f);
    editor.reset (processor.createEditor());
    simpleInterface.setValueNotifyingHost (showSimpleFace ? 1.0f : 0.0f);

    for (auto* meter : { &outputMeter, &inputMeter })
    {
        meter->backgroundColour = panelColour;
        meter->textColour = juce::Colours::grey;
        meter->levelOnly = meter == &inputMeter;
    }

    // A face is a child of the editor once it has been shown.
    if (auto* advanced = panelOf<Gui::AdvancedGUI> (*editor))
    {
        replace (advanced->outputMeter, outputMeter);
        replace (advanced->inputMeter, inputMeter);
        replace (advanced->histogram, histogram);
        replace (advanced->thresholdSlider.meter, advancedArc);
    }

    if (auto* simple = panelOf<Gui::SimpleGUI> (*editor))
    {
        replace (simple->thresholdSlider.meter, simpleArc);
        replace (simple->gainReductionMeter, bar);
        simplePanel = simple;
        readout = &simple->gainReductionReadout;
    }

    drawEverythingDirectly (*editor);

    // The panels did not paint all of their areas as their own: what lay behind was painted too.
    for (auto* child : editor->getChildren())
        child->setOpaque (false);

    const auto numChannels = processor.getTotalNumOutputChannels();

    for (auto* block : { &inputBlock, &compressedBlock, &outputBlock })
    {
        block->setSize (numChannels, juce::jmax (0, processor.getBlockSize()));
        block->clear();
    }

    for (auto* smoother : { &overallInputLevel, &inputLevelLeft, &inputLevelRight, &outputLevelLeft, &outputLevelRight })
        smoother->reset (processor.getSampleRate(), 0.3);
}

PreviousEditor::~PreviousEditor()
{
    processor.editorBeingDeleted (editor.get());

    // The previous components leave the panels before the editor goes.
    for (juce::Component* previous : { (juce::Component*) &outputMeter, (juce::Component*) &inputMeter, (juce::Component*) &histogram,
                                       (juce::Component*) &advancedArc, (juce::Component*) &simpleArc, (juce::Component*) &bar })
        if (auto* parent = previous->getParentComponent())
            parent->removeChildComponent (previous);
}

void PreviousEditor::tickMeterTimers()
{
    for (auto* meter : { &outputMeter, &inputMeter })
    {
        meter->leftLevelMeter.timerCallback();
        meter->rightLevelMeter.timerCallback();
        meter->gainReductionMeter.timerCallback();
    }
}

void PreviousEditor::tick()
{
    processor.inputFifo.pull (inputBlock);
    processor.compressedFifo.pull (compressedBlock);
    processor.outputFifo.pull (outputBlock);

    const auto inputDb = blockDb (inputBlock);
    const auto [inputLeftDb, inputRightDb] = channelPairDb (inputBlock);
    const auto gainReductionDb = processor.compressor.reductionStage.deepestReductionDb.load();
    const auto compressedDb = blockDb (compressedBlock);
    const auto [outputLeftDb, outputRightDb] = channelPairDb (outputBlock);
    const bool bypassed = processor.compressor.bypassParam->get();

    overallInputLevel.skip (stepsPerTick);

    if (bypassed)
    {
        overallInputLevel.skip (stepsPerTick);
        overallInputLevel.setTargetValue (floorDb);
    }
    else
    {
        followLevel (overallInputLevel, inputDb);
    }

    stepPair (outputLevelLeft, outputLevelRight, outputLeftDb, outputRightDb, bypassed);
    stepPair (inputLevelLeft, inputLevelRight, inputLeftDb, inputRightDb, bypassed);

    updateAdvancedMeters (overallInputLevel.getCurrentValue(), inputLevelLeft.getCurrentValue(), inputLevelRight.getCurrentValue(),
                          outputLevelLeft.getCurrentValue(), outputLevelRight.getCurrentValue(), inputDb, gainReductionDb, compressedDb);

    // The simple face, shown or not: its repaint covers the arc and the bar inside it.
    simpleArc.value = overallInputLevel.getCurrentValue();
    bar.value = bypassed ? 0.0f : gainReductionDb;

    if (readout != nullptr)
        *readout = bar.peak;

    if (simplePanel != nullptr)
        simplePanel->repaint();
}

void PreviousEditor::updateAdvancedMeters (float overallInputDb, float inputLeftDb, float inputRightDb, float outputLeftDb,
                                           float outputRightDb, float inputDb, float gainReductionDb, float compressedDb)
{
    const bool bypassed = processor.compressor.bypassParam->get();

    // A column's repaint covers its sub-meters, which lie inside it, and its peak texts.
    outputMeter.leftLevelMeter.value = outputLeftDb;
    outputMeter.rightLevelMeter.value = outputRightDb;
    outputMeter.gainReductionMeter.value = bypassed ? 0.0f : gainReductionDb;
    outputMeter.repaint();

    histogram.inputHistory.push (bypassed ? -60.0f : inputDb);
    histogram.gainReductionHistory.push (bypassed ? 0.0f : gainReductionDb);
    histogram.compressedHistory.push (bypassed ? -60.0f : compressedDb);

    // The panel's paint copied the curve settings before each of the histogram's paints.
    const auto& stage = processor.compressor.reductionStage;
    histogram.thresholdDb = stage.thresholdDb;
    histogram.kneeWidthDb = stage.kneeWidthDb;
    histogram.ratio = stage.ratio;
    histogram.repaint();

    advancedArc.value = overallInputDb;
    advancedArc.repaint();

    inputMeter.leftLevelMeter.value = inputLeftDb;
    inputMeter.rightLevelMeter.value = inputRightDb;
    inputMeter.repaint();
}
