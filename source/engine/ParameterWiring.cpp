/*
 * Points the compressor's and the processor's parameter pointers at the parameters of the two
 * value trees, with one lookup per id. connectParameters reads the main tree and
 * connectSmallUIParameters reads the simple interface's tree. Each lookup goes through the tree,
 * so these are meant to run once the trees hold their parameters.
 */
#include "engine/PluginProcessor.h"

namespace
{
/** Looks a parameter up once, by id, as the class the audio code reads it as. */
template <typename ParameterType>
void connect (ParameterType*& pointer, juce::AudioProcessorValueTreeState& tree, const char* id)
{
    // dynamic_cast gives nullptr when the id is missing from the tree or names a parameter of
    // another class, such as a switch read as a float.
    pointer = dynamic_cast<ParameterType*> (tree.getParameter (id));
    // The assertion halts only debug builds; in a release build a failed lookup leaves the pointer
    // null.
    jassert (pointer != nullptr);
}
} // namespace

void OrvCompressorAudioProcessor::connectParameters()
{
    auto& c = compressor;
    // The ids here must match those in createParameterLayout letter for letter.
    auto& tree = mainParameters;

    connect (c.bypassParam, tree, "bypass");
    connect (c.makeupParam, tree, "makeup");
    connect (c.ratioParam, tree, "ratio");
    connect (c.thresholdParam, tree, "threshold");
    connect (c.attackParam, tree, "attack");
    connect (c.releaseParam, tree, "release");
    // outputParam belongs to the processor, not to the compressor.
    connect (outputParam, tree, "output");
    connect (c.kneeParam, tree, "knee");
    connect (c.mixParam, tree, "mix");
    // The limit parameter goes to the compressor's reductionStage, not to the compressor itself.
    connect (c.reductionStage.limitGrParam, tree, "limitGr");
    connect (c.releaseHoldParam, tree, "releaseHold");
    connect (c.bpmParam, tree, "bpm");
    connect (c.syncChoicesParam, tree, "syncChoices");
    connect (c.holdReleaseSyncParam, tree, "holdReleaseSync");
    connect (c.shiftSyncHoldPositionParam, tree, "shiftSyncHoldPosition");
    connect (c.syncReleaseToBpmParam, tree, "syncReleaseToBpm");
    connect (c.setManualBPMParam, tree, "setManualBPM");
    connect (c.autoReleaseParam, tree, "autoRelease");
    connect (c.autoAttackParam, tree, "autoAttack");
    connect (c.autoKneeParam, tree, "autoKnee");
    connect (c.autoThresholdParam, tree, "autoThreshold");
    connect (c.sidechainEnabledParam, tree, "sidechainEnabled");
    connect (c.simpleInterfaceParam, tree, "simpleInterface");
    connect (c.oversamplingParam, tree, "oversampling");
    connect (c.os4XParam, tree, "os4X");
    connect (c.os8XParam, tree, "os8X");
}

void OrvCompressorAudioProcessor::connectSmallUIParameters()
{
    auto& c = compressor;
    // The ids here carry the SmallUI suffix used in createSmallUIParameterLayout.
    auto& tree = smallUIParameters;

    connect (c.makeupSmallUIParam, tree, "makeupSmallUI");
    connect (c.thresholdSmallUIParam, tree, "thresholdSmallUI");
    connect (c.ratioSmallUIParam, tree, "ratioSmallUI");
    connect (c.attackSmallUIParam, tree, "attackSmallUI");
    connect (c.releaseSmallUIParam, tree, "releaseSmallUI");
    connect (c.kneeSmallUIParam, tree, "kneeSmallUI");
    connect (c.outputSmallUIParam, tree, "outputSmallUI");
    connect (c.holdReleaseSyncSmallUIParam, tree, "holdReleaseSyncSmallUI");
    connect (c.shiftSyncHoldPositionSmallUIParam, tree, "shiftSyncHoldPositionSmallUI");
    connect (c.syncReleaseToBpmSmallUIParam, tree, "syncReleaseToBpmSmallUI");
    connect (c.setManualBPMSmallUIParam, tree, "setManualBPMSmallUI");
    connect (c.autoReleaseSmallUIParam, tree, "autoReleaseSmallUI");
    connect (c.autoAttackSmallUIParam, tree, "autoAttackSmallUI");
    connect (c.autoKneeSmallUIParam, tree, "autoKneeSmallUI");
    connect (c.autoThresholdSmallUIParam, tree, "autoThresholdSmallUI");
    connect (c.presetChoicesSmallUIParam, tree, "presetChoicesSmallUI");
    connect (c.mixSmallUIParam, tree, "mixSmallUI");
    connect (c.oversampleSmallUIParam, tree, "oversampleSmallUI");
    connect (c.os4XSmallUIParam, tree, "os4XSmallUI");
    connect (c.os8XSmallUIParam, tree, "os8XSmallUI");
    // As with the main tree, the limit pointer lives in reductionStage.
    connect (c.reductionStage.limitGrSmallUIParam, tree, "limitGrSmallUI");
}
