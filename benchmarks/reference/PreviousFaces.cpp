#include "reference/PreviousFaces.h"

#include "gui/AdvancedGUI.h"
#include "gui/SimpleGUI.h"
#include "gui/lookandfeel/Palette.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float floorDb = -60.0f;

// The levels of the tick, as the editor takes them.
float peakDb (float magnitude)
{
    if (std::isinf (magnitude))
        magnitude = std::numeric_limits<float>::max();

    return juce::Decibels::gainToDecibels (magnitude, floorDb);
}

std::pair<float, float> channelPairDb (const BlockPeaks& peaks)
{
    return { std::trunc (peakDb (peaks.left)), std::trunc (peakDb (peaks.right)) };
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
    : processor (processorToShow), meterReader (processorToShow.meterFeed)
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
    if (const auto sampleRate = meterReader.takePreparedSampleRate())
        smoothers.prepare (*sampleRate);

    meterReader.read (levels);

    const bool bypassed = processor.compressor.bypassParam->get() || levels.bypassed;

    const auto inputDb = peakDb (levels.input.all);
    const auto [inputLeftDb, inputRightDb] = channelPairDb (levels.input);
    const auto gainReductionDb = levels.deepestReductionDb;
    const auto compressedDb = peakDb (levels.compressed.all);
    const auto [outputLeftDb, outputRightDb] = channelPairDb (levels.output);

    smoothers.updateOverallInputLevel (inputDb, bypassed);
    smoothers.updateOutputLevel (outputLeftDb, 0, bypassed);
    smoothers.updateOutputLevel (outputRightDb, 1, bypassed);
    smoothers.updateInputLevel (inputLeftDb, 0, bypassed);
    smoothers.updateInputLevel (inputRightDb, 1, bypassed);

    updateAdvancedMeters (smoothers.overallInputLevel.getCurrentValue(), smoothers.inputLevelLeft.getCurrentValue(),
                          smoothers.inputLevelRight.getCurrentValue(), smoothers.outputLevelLeft.getCurrentValue(),
                          smoothers.outputLevelRight.getCurrentValue(), inputDb, gainReductionDb, compressedDb, bypassed);

    // The simple face, shown or not: its repaint covers the arc and the bar inside it.
    simpleArc.value = smoothers.overallInputLevel.getCurrentValue();
    bar.value = bypassed ? 0.0f : gainReductionDb;

    if (readout != nullptr)
        *readout = bar.peak;

    if (simplePanel != nullptr)
        simplePanel->repaint();
}

void PreviousEditor::updateAdvancedMeters (float overallInputDb, float inputLeftDb, float inputRightDb, float outputLeftDb,
                                           float outputRightDb, float inputDb, float gainReductionDb, float compressedDb,
                                           bool bypassed)
{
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
