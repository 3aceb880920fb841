#pragma once

// The editor as it drew before its meters kept their pictures: the face benchmark's reference,
// compiled only into the benchmark.
//
// It is the plug-in's own editor, whose meter columns, histogram, level arc and reduction bar
// are replaced by the previous ones (PreviousMeter, PreviousHistogram, PreviousGainMeters: the
// earlier code, kept as it was), each at the place of the one it replaces, and fed by the
// previous tick, which repaints every meter column, the histogram and the arc whole on every
// tick, and the whole simple face. Everything else (the panels' backgrounds, knobs, switches,
// the release-sync group, the artwork) draws as it did, from the plug-in's own code.

#include "reference/PreviousGainMeters.h"
#include "reference/PreviousHistogram.h"
#include "reference/PreviousMeter.h"

#include "engine/PluginProcessor.h"
#include "gui/MeterSmoothers.h"

#include <memory>
#include <vector>

class PreviousEditor
{
public:
    /** Opens the processor's editor on the advanced face, switches it to the simple face when
        asked (so that both faces are its children), and puts the previous meters into them. */
    PreviousEditor (OrvCompressorAudioProcessor& processor, bool showSimpleFace);
    ~PreviousEditor();

    juce::Component& component() { return *editor; }

    /** One 5 ms tick as the editor ticked before. */
    void tick();

    /** The previous segment meters' 33 ms timers, once each. */
    void tickMeterTimers();

private:
    void updateAdvancedMeters (float overallInputDb, float inputLeftDb, float inputRightDb, float outputLeftDb,
                               float outputRightDb, float inputDb, float gainReductionDb, float compressedDb,
                               bool bypassed);

    OrvCompressorAudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    Previous::Meter outputMeter, inputMeter;
    Previous::Histogram histogram { "Gain Reduction" };
    Previous::CircularGainMeter advancedArc, simpleArc;
    Previous::LinearGainReductionMeter bar;
    juce::Component* simplePanel = nullptr;
    float* readout = nullptr;

    MeterFeed::Reader meterReader;
    BlockLevels levels;
    Gui::MeterSmoothers smoothers;
};
