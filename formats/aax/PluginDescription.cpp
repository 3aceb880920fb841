// How the AAX module describes Quellmark to a host.
//
// Every identity value comes from the build's JucePlugin_* definitions, which juce_add_plugin
// makes from the plug-in's identity in cmake/QuellmarkSources.cmake; the VST3 module carries the
// same ones. The processor itself supplies its name, its buses and its bus-layout rule.

#include "PluginDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <array>
#include <optional>

namespace quellmark::aax
{
namespace
{
//==============================================================================
// Identity of the effect.

constexpr const char* effectId = JUCE_STRINGIFY (JucePlugin_AAXIdentifier);
constexpr const char* manufacturerName = JucePlugin_Manufacturer;
constexpr const char* packageNames[] = { JucePlugin_Desc, JucePlugin_Name };
constexpr std::uint32_t packageVersion = JucePlugin_VersionCode;
constexpr std::uint32_t category = JucePlugin_AAXCategory;

constexpr PropertyValue manufacturerId = JucePlugin_AAXManufacturerCode;
constexpr PropertyValue productId = JucePlugin_AAXProductId;
constexpr PropertyValue canBypass = JucePlugin_AAXDisableBypass ? 0 : 1;
constexpr PropertyValue multiMonoSupport = JucePlugin_AAXDisableMultiMono ? 0 : 1;
constexpr PropertyValue observesTransportState = 1;

//==============================================================================
// The effect's run-time side (its parameter object, editor and real-time algorithm) is JUCE's
// AAX wrapper, which cannot be built without the AAX SDK. These stand in for it: they create
// nothing, so no instance of the effect can exist, and the process procedure never gets one.

void* createNothing()
{
    return nullptr;
}

void processNothing (void* const[], const void*)
{
}

//==============================================================================
/** The stem formats this layer can describe, with the channel set each one carries. */
struct StemLayout
{
    StemFormat format;
    juce::AudioChannelSet channels;
};

std::array<StemLayout, 2> stemLayouts()
{
    return { { { stemFormatMono, juce::AudioChannelSet::mono() },
               { stemFormatStereo, juce::AudioChannelSet::stereo() } } };
}

bool hostSupports (const FeatureInfo* features, StemFormat format)
{
    // A host that tells nothing about its formats is offered every one.
    return features == nullptr || features->supportsStemFormat (format);
}

/** The whole bus layout behind one pair of main formats, or nothing when the processor's rule
    refuses it. A host feeds a side-chain as a single channel, so the second input bus becomes
    mono where the processor accepts that and is switched off where it does not; any further
    buses keep their default layouts. */
std::optional<juce::AudioProcessor::BusesLayout> fullLayoutFor (const juce::AudioProcessor& processor,
                                                                const juce::AudioChannelSet& mainInput,
                                                                const juce::AudioChannelSet& mainOutput)
{
    juce::AudioProcessor::BusesLayout layout;

    for (int index = 0; index < processor.getBusCount (true); ++index)
        layout.inputBuses.add (processor.getBus (true, index)->getDefaultLayout());

    for (int index = 0; index < processor.getBusCount (false); ++index)
        layout.outputBuses.add (processor.getBus (false, index)->getDefaultLayout());

    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return std::nullopt;

    layout.getChannelSet (true, 0) = mainInput;
    layout.getChannelSet (false, 0) = mainOutput;

    if (layout.inputBuses.size() > 1)
    {
        layout.getChannelSet (true, 1) = juce::AudioChannelSet::mono();

        if (! processor.checkBusesLayoutSupported (layout))
            layout.getChannelSet (true, 1) = juce::AudioChannelSet::disabled();
    }

    if (! processor.checkBusesLayoutSupported (layout))
        return std::nullopt;

    return layout;
}

void describeComponent (ComponentDescriptor& component,
                        PropertyMap& properties,
                        const juce::AudioProcessor& processor,
                        const juce::AudioProcessor::BusesLayout& layout,
                        StemFormat inputFormat,
                        StemFormat outputFormat)
{
    const auto mainInput = layout.getMainInputChannelSet();
    const auto mainOutput = layout.getMainOutputChannelSet();

    component.addAudioIn (ContextField::inputChannels);
    component.addAudioOut (ContextField::outputChannels);
    component.addAudioBufferLength (ContextField::bufferLength);
    component.addDataInPort (ContextField::bypass, static_cast<std::int32_t> (sizeof (std::int32_t)));
    component.addPrivateData (ContextField::instance, static_cast<std::int32_t> (sizeof (void*)));

    properties.addProperty (Property::manufacturerId, manufacturerId);
    properties.addProperty (Property::productId, productId);
    properties.addProperty (Property::canBypass, canBypass);
    properties.addProperty (Property::inputStemFormat, static_cast<PropertyValue> (inputFormat));
    properties.addProperty (Property::outputStemFormat, static_cast<PropertyValue> (outputFormat));
    properties.addProperty (Property::nativePluginId,
                            processor.getAAXPluginIDForMainBusConfig (mainInput, mainOutput, false));
    properties.addProperty (Property::audioSuitePluginId,
                            processor.getAAXPluginIDForMainBusConfig (mainInput, mainOutput, true));
    properties.addProperty (Property::multiMonoSupport, multiMonoSupport);
    properties.addProperty (Property::observesTransportState, observesTransportState);

    if (layout.inputBuses.size() > 1 && layout.getChannelSet (true, 1) == juce::AudioChannelSet::mono())
    {
        component.addSideChainIn (ContextField::sideChainChannel);
        properties.addProperty (Property::supportsSideChainInput, 1);
    }

    component.addProcessProcedureNative (processNothing, properties);
}

void describeEffect (EffectDescriptor& effect, const FeatureInfo* hostFeatures)
{
    const juce::ScopedJuceInitialiser_GUI libraryInitialiser;
    const auto processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_AAX);

    // The effect has neither MIDI nodes nor meters to describe.
    jassert (! processor->acceptsMidi() && ! processor->producesMidi());

    juce::StringArray names (processor->getName());
    names.addArray (processor->getAlternateDisplayNames());
    names.removeDuplicates (false);

    for (const auto& name : names)
        effect.addName (name.toRawUTF8());

    effect.addCategory (category);
    effect.addCreationProcedure (CreationKind::effectGui, createNothing);
    effect.addCreationProcedure (CreationKind::effectParameters, createNothing);

    const auto layouts = stemLayouts();

    for (const auto& input : layouts)
    {
        for (const auto& output : layouts)
        {
            if (! hostSupports (hostFeatures, input.format) || ! hostSupports (hostFeatures, output.format))
                continue;

            const auto layout = fullLayoutFor (*processor, input.channels, output.channels);

            if (! layout.has_value())
                continue;

            // A component the host gives no descriptor or no property map for is left out.
            auto* component = effect.newComponentDescriptor();

            if (component == nullptr)
                continue;

            auto* properties = component->newPropertyMap();

            if (properties == nullptr)
                continue;

            describeComponent (*component, *properties, *processor, *layout, input.format, output.format);
            effect.addComponent (*component);
        }
    }
}
} // namespace

//==============================================================================
Result describePlugin (Collection& collection)
{
    auto* effect = collection.newEffectDescriptor();

    if (effect == nullptr)
        return results::nullObject;

    const auto* host = collection.descriptionHost();
    describeEffect (*effect, host != nullptr ? host->stemFormatFeatures() : nullptr);

    collection.addEffect (effectId, *effect);
    collection.setManufacturerName (manufacturerName);

    for (const auto* name : packageNames)
        collection.addPackageName (name);

    collection.setPackageVersion (packageVersion);
    return results::success;
}

} // namespace quellmark::aax
