/*
 * Implements the recording host: each interface method appends a text line to the one shared call
 * log, keeps its arguments in public fields the tests read, and answers success. Descriptors and
 * property maps are made on request, owned through unique_ptr by the object that made them, and
 * named by position, such as component0 and component0.properties0, so log lines show which object
 * was called. HostSetup flags decide whether a request for a new object returns null and whether
 * addEffect throws.
 */
#include "RecordingHost.h"

#include <stdexcept>

namespace host
{
namespace
{
    // The field's underlying number, so the log shows fields as integers.
    std::string fieldText (ContextField field)
    {
        return std::to_string (static_cast<int> (field));
    }

    // Always "0x" and eight uppercase digits, leading zeros kept: 0x10001 becomes "0x00010001",
    // the form the tests compare in the log.
    std::string hex (std::uint32_t value)
    {
        static constexpr char digits[] = "0123456789ABCDEF";
        std::string text = "0x";

        for (int shift = 28; shift >= 0; shift -= 4)
            text += digits[(value >> shift) & 0xfu];

        return text;
    }
} // namespace

//==============================================================================
RecordingPropertyMap::RecordingPropertyMap (CallLog& logToUse, std::string nameToUse)
    : log (logToUse), name (std::move (nameToUse))
{
}

// Duplicates are appended, not replaced, so a property added twice shows up twice in added.
Result RecordingPropertyMap::addProperty (Property property, PropertyValue value)
{
    const auto number = static_cast<int> (property);
    log.push_back (name + ".addProperty " + std::to_string (number) + " " + hex (static_cast<std::uint32_t> (value)));
    added.emplace_back (number, value);
    return results::success;
}

// Searches from the newest entry, so a repeated property reports its last value; value may be null
// to test only for presence.
bool RecordingPropertyMap::getProperty (Property property, PropertyValue* value) const
{
    for (auto entry = added.rbegin(); entry != added.rend(); ++entry)
    {
        if (entry->first == static_cast<int> (property))
        {
            if (value != nullptr)
                *value = entry->second;

            return true;
        }
    }

    return false;
}

//==============================================================================
RecordingComponent::RecordingComponent (CallLog& logToUse, std::string nameToUse, bool handsOutMaps)
    : log (logToUse), name (std::move (nameToUse)), handsOutPropertyMaps (handsOutMaps)
{
}

// Writes to this component's own list and to the shared log, where the line is prefixed with the
// component's name.
void RecordingComponent::record (const std::string& call)
{
    calls.push_back (call);
    log.push_back (name + "." + call);
}

Result RecordingComponent::addAudioIn (ContextField field)
{
    record ("addAudioIn " + fieldText (field));
    return results::success;
}

Result RecordingComponent::addAudioOut (ContextField field)
{
    record ("addAudioOut " + fieldText (field));
    return results::success;
}

Result RecordingComponent::addAudioBufferLength (ContextField field)
{
    record ("addAudioBufferLength " + fieldText (field));
    return results::success;
}

Result RecordingComponent::addSideChainIn (ContextField field)
{
    record ("addSideChainIn " + fieldText (field));
    return results::success;
}

Result RecordingComponent::addPrivateData (ContextField field, std::int32_t sizeInBytes)
{
    record ("addPrivateData " + fieldText (field) + " " + std::to_string (sizeInBytes));
    return results::success;
}

Result RecordingComponent::addDataInPort (ContextField field, std::int32_t sizeInBytes)
{
    record ("addDataInPort " + fieldText (field) + " " + std::to_string (sizeInBytes));
    return results::success;
}

// The request is recorded even when refused, so tests can count requests either way.
PropertyMap* RecordingComponent::newPropertyMap()
{
    record ("newPropertyMap");

    if (! handsOutPropertyMaps)
        return nullptr;

    // Naming by the current count keeps map names unique within the component.
    propertyMaps.push_back (std::make_unique<RecordingPropertyMap> (log, name + ".properties" + std::to_string (propertyMaps.size())));
    return propertyMaps.back().get();
}

Result RecordingComponent::addProcessProcedureNative (ProcessProcedure procedure, PropertyMap& properties)
{
    record ("addProcessProcedureNative");
    processProcedure = procedure;
    // Keeps the address of the map passed, so tests can check it is one of this component's own
    // maps.
    processProperties = &properties;
    return results::success;
}

//==============================================================================
RecordingEffect::RecordingEffect (CallLog& logToUse, const HostSetup& setupToUse)
    : log (logToUse), setup (setupToUse)
{
}

Result RecordingEffect::addName (const char* name)
{
    log.push_back (std::string ("effect.addName ") + name);
    names.emplace_back (name);
    return results::success;
}

Result RecordingEffect::addCategory (std::uint32_t category)
{
    log.push_back ("effect.addCategory " + std::to_string (category));
    categories.push_back (category);
    return results::success;
}

Result RecordingEffect::addCreationProcedure (CreationKind kind, CreationProcedure procedure)
{
    log.push_back ("effect.addCreationProcedure " + std::to_string (static_cast<int> (kind)));
    creationProcedures.emplace_back (kind, procedure);
    return results::success;
}

// Logged before the setup check, so refused requests still appear in the log.
ComponentDescriptor* RecordingEffect::newComponentDescriptor()
{
    log.push_back ("effect.newComponentDescriptor");

    if (! setup.handsOutComponentDescriptors)
        return nullptr;

    madeComponents.push_back (std::make_unique<RecordingComponent> (log,
                                                                    "component" + std::to_string (madeComponents.size()),
                                                                    setup.handsOutPropertyMaps));
    return madeComponents.back().get();
}

Result RecordingEffect::addComponent (ComponentDescriptor& component)
{
    log.push_back ("effect.addComponent");
    // dynamic_cast gives null if the descriptor is not a RecordingComponent; it is stored as is.
    components.push_back (dynamic_cast<const RecordingComponent*> (&component));
    return results::success;
}

//==============================================================================
RecordingFeatureInfo::RecordingFeatureInfo (CallLog& logToUse, std::set<StemFormat> supportedFormats)
    : log (logToUse), supported (std::move (supportedFormats))
{
}

bool RecordingFeatureInfo::supportsStemFormat (StemFormat format) const
{
    log.push_back ("features.supportsStemFormat " + hex (format));
    return supported.count (format) != 0;
}

RecordingDescriptionHost::RecordingDescriptionHost (CallLog& logToUse, const FeatureInfo* featuresToUse)
    : log (logToUse), features (featuresToUse)
{
}

const FeatureInfo* RecordingDescriptionHost::stemFormatFeatures() const
{
    log.push_back ("descriptionHost.stemFormatFeatures");
    return features;
}

//==============================================================================
RecordingCollection::RecordingCollection (HostSetup setupToUse)
    : setup (std::move (setupToUse)),
      features (log, setup.stemFormats),
      description (log, setup.tellsStemFormats ? &features : nullptr)
{
}

// Logged before the check, so a refused request still leaves exactly this line.
EffectDescriptor* RecordingCollection::newEffectDescriptor()
{
    log.push_back ("collection.newEffectDescriptor");

    if (! setup.handsOutEffectDescriptors)
        return nullptr;

    madeEffects.push_back (std::make_unique<RecordingEffect> (log, setup));
    return madeEffects.back().get();
}

Result RecordingCollection::addEffect (const char* effectId, EffectDescriptor& effect)
{
    // Logged before the throw, so tests see the attempt even though nothing is stored.
    log.push_back (std::string ("collection.addEffect ") + effectId);

    if (setup.throwsFromAddEffect)
        throw std::runtime_error ("the host gave up");

    // The id is copied into a std::string; the descriptor goes through dynamic_cast as in
    // addComponent.
    effects.emplace_back (effectId, dynamic_cast<const RecordingEffect*> (&effect));
    return results::success;
}

Result RecordingCollection::setManufacturerName (const char* name)
{
    log.push_back (std::string ("collection.setManufacturerName ") + name);
    manufacturerNames.emplace_back (name);
    return results::success;
}

Result RecordingCollection::addPackageName (const char* name)
{
    log.push_back (std::string ("collection.addPackageName ") + name);
    packageNames.emplace_back (name);
    return results::success;
}

Result RecordingCollection::setPackageVersion (std::uint32_t version)
{
    log.push_back ("collection.setPackageVersion " + hex (version));
    packageVersions.push_back (version);
    return results::success;
}

const DescriptionHost* RecordingCollection::descriptionHost() const
{
    log.push_back ("collection.descriptionHost");
    // The query is logged whether or not a host is offered.
    return setup.offersDescriptionHost ? &description : nullptr;
}

} // namespace host
