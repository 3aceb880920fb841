/*
 * Declares the parameters of the two value trees, one list for the full interface and one for the
 * simple interface. Each list is built through LayoutBuilder, which adds JUCE bool, float and
 * choice parameters and hands each one the next version hint in turn. The two lists are numbered
 * as one sequence, so the order of the add calls and the count of the main list together set every
 * parameter's hint.
 */
#include "engine/PluginProcessor.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// The host numbers every parameter by its position in the combined list of both trees.
struct LayoutBuilder
{
    Layout& layout;
    // Every add increments this, so each parameter's hint is one more than that of the parameter
    // added before it.
    int nextVersionHint;

    // Braced initialisation builds the ParameterID from the id and the current hint, then moves
    // the hint on.
    juce::ParameterID nextId (const char* id) { return { id, nextVersionHint++ }; }

    void addSwitch (const char* id, const char* name, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (nextId (id), name, defaultValue));
    }

    void addFloat (const char* id, const char* name, juce::NormalisableRange<float> range, float defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (nextId (id), name, range, defaultValue));
    }

    /** A linear range with a step of 0.01. */
    void addFloat (const char* id, const char* name, float start, float end, float defaultValue)
    {
        addFloat (id, name, { start, end, 0.01f }, defaultValue);
    }

    void addChoice (const char* id, const char* name, const juce::StringArray& items, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (nextId (id), name, items, defaultIndex));
    }
};

/** A range whose normalised mid-point 0.5 falls on centre. */
juce::NormalisableRange<float> centredRange (float start, float end, float step, float centre)
{
    juce::NormalisableRange<float> range { start, end, step };
    // For example, attack runs from 0.1 to 100 with centre 5: a host control at its halfway point
    // gives 5, and the lower half of its travel covers 0.1 to 5.
    range.setSkewForCentre (centre);
    return range;
}

/** The release-sync note values as the host shows them: "0.5", "1", "2", "4", "8", "16". */
juce::StringArray syncItems()
{
    juce::StringArray items;

    for (auto noteValue : { 0.5, 1.0, 2.0, 4.0, 8.0, 16.0 })
        items.add (juce::String (noteValue));

    return items;
}

// A choice parameter stores an index into this list, so its order decides which preset a stored
// value stands for; index 0, Vocal, is the default.
const juce::StringArray presetNames { "Vocal",     "Drum Bus", "Kick Drum", "Snare Drum", "Automatic",
                                      "Mastering", "Sync",     "Bass",      "Guitar" };
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout OrvCompressorAudioProcessor::createParameterLayout()
{
    Layout layout;
    // Hints start at 1, so the 28 parameters below take 1 to 28.
    LayoutBuilder p { layout, 1 };

    p.addSwitch ("bypass", "Bypass", false);
    p.addSwitch ("makeup", "Makeup", true);
    p.addFloat ("threshold", "Threshold", -60.0f, 0.0f, -15.0f);
    p.addFloat ("ratio", "Ratio", 1.0f, 20.0f, 5.0f);
    p.addFloat ("knee", "Knee", 1.0f, 60.0f, 12.0f);
    p.addFloat ("attack", "Attack", centredRange (0.1f, 100.0f, 0.001f, 5.0f), 1.0f);
    p.addFloat ("release", "Release", centredRange (10.0f, 1500.0f, 0.1f, 250.0f), 100.0f);
    p.addFloat ("mix", "Mix", 0.0f, 1.0f, 1.0f);
    p.addFloat ("limitGr", "Limit Max Gr", -60.0f, 0.0f, -60.0f);
    p.addFloat ("releaseHold", "Release Hold", 0.0f, 1000.0f, 0.0f);
    // A step of 1 keeps the tempo a whole number.
    p.addFloat ("bpm", "Bpm", { 1.0f, 250.0f, 1.0f }, 120.0f);
    // Default index 4 picks the fifth item, "8".
    p.addChoice ("syncChoices", "syncChoices", syncItems(), 4);
    p.addFloat ("output", "Output", 0.0f, 30.0f, 0.0f);
    p.addSwitch ("holdReleaseSync", "hold Sync Release", false);
    p.addSwitch ("shiftSyncHoldPosition", "Shift Hold Sinc", false);
    p.addSwitch ("syncReleaseToBpm", "sync Release To Bpm", false);
    p.addSwitch ("setManualBPM", "Set Bpm Manually", false);
    p.addSwitch ("autoRelease", "Auto Release", false);
    p.addSwitch ("autoAttack", "Auto Attack", false);
    p.addSwitch ("autoKnee", "Auto Knee", false);
    p.addSwitch ("autoThreshold", "Auto Threshold", false);
    p.addSwitch ("sidechainEnabled", "Sidechain Enabled", false);
    p.addSwitch ("simpleInterface", "simpleInterface", true);
    p.addSwitch ("lookahead", "Lookahead", false);
    p.addSwitch ("showKnee", "Show Knee", true);
    p.addSwitch ("oversampling", "Oversampling", false);
    p.addSwitch ("os4X", "os4X", true);
    p.addSwitch ("os8X", "os8X", false);

    return layout;
}

juce::AudioProcessorValueTreeState::ParameterLayout OrvCompressorAudioProcessor::createSmallUIParameterLayout()
{
    Layout layout;
    // Continues from 29, right after the main list's last hint of 28, and its 22 parameters take
    // 29 to 50. Adding or removing a main parameter moves the hint this list must start from.
    LayoutBuilder p { layout, 29 };

    p.addSwitch ("makeupSmallUI", "Makeup small", true);
    p.addFloat ("thresholdSmallUI", "Threshold", -60.0f, 0.0f, -15.0f);
    p.addFloat ("ratioSmallUI", "Ratio Small", 1.0f, 20.0f, 5.0f);
    p.addFloat ("attackSmallUI", "Attack Small", centredRange (0.1f, 100.0f, 0.001f, 5.0f), 1.0f);
    // Unlike the main release, this range starts at 1 and defaults to 1000.
    p.addFloat ("releaseSmallUI", "Release Small UI Small", centredRange (1.0f, 1500.0f, 0.1f, 250.0f), 1000.0f);
    p.addFloat ("kneeSmallUI", "Knee Small", 1.0f, 60.0f, 12.0f);
    p.addFloat ("outputSmallUI", "Output Small", 0.0f, 30.0f, 0.0f);
    p.addSwitch ("holdReleaseSyncSmallUI", "hold Sync Release Small", false);
    p.addSwitch ("shiftSyncHoldPositionSmallUI", "Shift Hold Sync  Small", false);
    p.addSwitch ("syncReleaseToBpmSmallUI", "sync Release To Bpm Small", false);
    p.addSwitch ("setManualBPMSmallUI", "Set Bpm Manually Small", false);
    p.addSwitch ("autoReleaseSmallUI", "Auto Release Small", false);
    p.addSwitch ("autoAttackSmallUI", "Auto Attack Small", false);
    p.addSwitch ("autoKneeSmallUI", "Auto Knee Small", false);
    p.addSwitch ("autoThresholdSmallUI", "Auto Threshold Small", false);
    p.addChoice ("presetChoicesSmallUI", "Preset Choices", presetNames, 0);
    p.addFloat ("mixSmallUI", "Mix Small", 0.0f, 1.0f, 1.0f);
    // Index 3 picks "4", where the main list's default picks "8".
    p.addChoice ("syncChoicesSmallUI", "syncChoices Small", syncItems(), 3);
    p.addFloat ("limitGrSmallUI", "Limit Max Gr small", -60.0f, 0.0f, -60.0f);
    p.addSwitch ("oversampleSmallUI", "Oversampling Small", false);
    p.addSwitch ("os4XSmallUI", "os4XSmall", true);
    p.addSwitch ("os8XSmallUI", "os8XSmall", false);

    return layout;
}
