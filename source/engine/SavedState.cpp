#include "engine/PluginProcessor.h"

// The state is both parameter trees under one root, in JUCE's binary XML form:
// "VC2!", the XML text's length, the text on one line, a terminating zero byte.

void OrvCompressorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state ("parameters");
    state.appendChild (mainParameters.copyState(), nullptr);
    state.appendChild (smallUIParameters.copyState(), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvCompressorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName ("parameters"))
        return;

    const auto state = juce::ValueTree::fromXml (*xml);

    for (auto* tree : { &mainParameters, &smallUIParameters })
    {
        const auto treeState = state.getChildWithName (tree->state.getType());

        if (treeState.isValid())
            tree->replaceState (treeState);
    }
}
