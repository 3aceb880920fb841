// Saved state through the built Quellmark.vst3 in JUCE's VST3 host: the host's state is its
// own container around what the plug-in's wrapper hands it, which is the plug-in's bytes
// followed by the wrapper's trailer.

#include "ExpectedParameters.h"

#include "HostedBundle.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::String error;
    return loadBundle (48000.0, 512, error);
}

/** Parameter changes are delivered synchronously by JUCE's VST3 host and wrapper: nothing to wait for. */
void settle() {}

/** A normalised value away from the parameter's default: switches flipped, choices on the next
    item, numbers at a proportion of their range that `variant` picks. */
float awayFromDefault (const reference::Expected& p, int variant)
{
    const auto defaultValue = reference::normalised (p, p.defaultValue);

    if (p.kind == reference::Kind::toggle)
        return defaultValue >= 0.5f ? 0.0f : 1.0f;

    if (p.kind == reference::Kind::choice)
    {
        const auto items = (int) p.end + 1;
        return (float) (((int) p.defaultValue + 1 + variant) % items) / (float) (items - 1);
    }

    const float proportions[] = { 0.37f, 0.81f };
    auto value = proportions[variant % 2];

    if (std::abs (value - defaultValue) < 0.01f)
        value += 0.1f;

    return value;
}

void setAll (juce::AudioPluginInstance& instance, int variant)
{
    for (const auto& p : reference::parameters)
        instance.getParameters()[p.hint - 1]->setValueNotifyingHost (awayFromDefault (p, variant));

    settle();
}

std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;

    for (const auto& p : reference::parameters)
        values.push_back (instance.getParameters()[p.hint - 1]->getValue());

    return values;
}

/** The component's state inside the host's container: the bytes the plug-in's wrapper wrote. */
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
    return component;
}

/** The host's container with its component state replaced. */
juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* element = xml->getChildByName ("IComponent");
    element->deleteAllTextElements();
    element->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

struct PluginBytes
{
    juce::String text;     // the plug-in's XML text
    juce::MemoryBlock trailer; // what the wrapper put after the plug-in's terminating zero byte
};

PluginBytes splitComponentState (const juce::MemoryBlock& component)
{
    const auto* bytes = static_cast<const char*> (component.getData());
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    return { juce::String::fromUTF8 (bytes + 8, (int) length),
             juce::MemoryBlock (bytes + 8 + length + 1, component.getSize() - 8 - length - 1) };
}

/** The plain values the plug-in holds, by id, read from the state it hands its host. */
std::map<juce::String, float> pluginValuesOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);

    std::map<juce::String, float> values;
    const auto xml = juce::parseXML (splitComponentState (componentStateOf (state)).text);

    if (xml != nullptr)
        for (auto* tree : xml->getChildIterator())
            for (auto* element : tree->getChildWithTagNameIterator ("PARAM"))
                values[element->getStringAttribute ("id")] = (float) element->getDoubleAttribute ("value");

    return values;
}

juce::MemoryBlock joinComponentState (const PluginBytes& parts)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) parts.text.getNumBytesAsUTF8());
    out.write (parts.text.toRawUTF8(), parts.text.getNumBytesAsUTF8());
    out.writeByte (0);
    out.write (parts.trailer.getData(), parts.trailer.getSize());
    return out.getMemoryBlock();
}
} // namespace

TEST (HostedState, AllFiftyValuesSurviveTheHostsSaveAndLoad)
{
    auto source = loadPlugin();
    auto target = loadPlugin();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    setAll (*source, 0);
    const auto expected = valuesOf (*source);
    const auto expectedInPlugin = pluginValuesOf (*source);
    ASSERT_EQ (expectedInPlugin.size(), 50u);

    for (const auto& p : reference::parameters)
        EXPECT_NE (expectedInPlugin.at (p.id), p.defaultValue) << p.id;

    juce::MemoryBlock state;
    source->getStateInformation (state);
    target->setStateInformation (state.getData(), (int) state.getSize());
    settle();

    // What the restored plug-in holds, exactly; what its host shows, up to the plug-in's
    // snapping of the host's values to each parameter's step (bpm: 1 / 249).
    EXPECT_EQ (pluginValuesOf (*target), expectedInPlugin);

    const auto restored = valuesOf (*target);

    for (const auto& p : reference::parameters)
        EXPECT_NEAR (restored[(size_t) p.hint - 1], expected[(size_t) p.hint - 1], 2.5e-3f) << p.id;
}

TEST (HostedState, TheWrapperCarriesThePluginsBytesAndItsOwnTrailer)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    const auto component = componentStateOf (state);
    ASSERT_GT (component.getSize(), 9u);

    const auto* bytes = static_cast<const char*> (component.getData());
    EXPECT_EQ (std::string (bytes, 4), "VC2!");

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    ASSERT_LT (8 + length, component.getSize());
    EXPECT_EQ (bytes[8 + length], 0);

    const auto parts = splitComponentState (component);
    const auto xml = juce::parseXML (parts.text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "parameters");
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 28);
    EXPECT_EQ (xml->getChildElement (1)->getNumChildElements(), 22);

    // The trailer is the wrapper's: it ends in its marker, so the plug-in's length field is what
    // separates the two.
    const std::string marker = "JUCEPrivateData";
    ASSERT_GT (parts.trailer.getSize(), marker.size());
    EXPECT_EQ (std::string (static_cast<const char*> (parts.trailer.getData()) + parts.trailer.getSize() - marker.size(), marker.size()),
               marker);
}

TEST (HostedState, ValuesThatAreNoNumberAndMissingParametersKeepTheirValuesThroughTheWrapper)
{
    auto source = loadPlugin();
    auto target = loadPlugin();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    setAll (*source, 0);
    setAll (*target, 1);
    const auto sourceValues = pluginValuesOf (*source);
    const auto targetValues = pluginValuesOf (*target);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto parts = splitComponentState (componentStateOf (state));
    const auto ratioValue = parts.text.fromFirstOccurrenceOf ("<PARAM id=\"ratio\" value=\"", false, false)
                                .upToFirstOccurrenceOf ("\"", false, false);
    parts.text = parts.text.replace ("<PARAM id=\"ratio\" value=\"" + ratioValue + "\"", "<PARAM id=\"ratio\" value=\"nan\"");

    const auto kneeStart = parts.text.indexOf ("<PARAM id=\"knee\"");
    ASSERT_GE (kneeStart, 0);
    parts.text = parts.text.replaceSection (kneeStart, parts.text.indexOf (kneeStart, "/>") + 2 - kneeStart, "");

    const auto tampered = withComponentState (state, joinComponentState (parts));
    target->setStateInformation (tampered.getData(), (int) tampered.getSize());
    settle();

    const auto restored = pluginValuesOf (*target);
    ASSERT_EQ (restored.size(), 50u);

    for (const auto& p : reference::parameters)
    {
        const auto keeps = juce::String (p.id) == "ratio" || juce::String (p.id) == "knee";
        EXPECT_EQ (restored.at (p.id), keeps ? targetValues.at (p.id) : sourceValues.at (p.id)) << p.id;
    }

    EXPECT_NE (restored.at ("ratio"), sourceValues.at ("ratio"));

    // And a component state that is no state at all changes nothing.
    const auto garbage = withComponentState (state, juce::MemoryBlock ("VC2!\xff\xff\xff\x7f<parameters", 20));
    target->setStateInformation (garbage.getData(), (int) garbage.getSize());
    settle();
    EXPECT_EQ (pluginValuesOf (*target), restored);
}
