/*
 * Declares host-side implementations of the description interfaces. A RecordingCollection owns its
 * HostSetup, the shared call log, each effect it gives out, and the feature info and description
 * host it may offer; everything made beneath it writes to the same log. Tests pass a collection to
 * the module's registration call, then read the public fields, which hold what the module passed
 * in, in call order. Child objects keep references to the log and setup, so none may outlive its
 * collection.
 */
#pragma once

// A host's side of the AAX description, recording every call the module makes.
//
// Not in an anonymous namespace: the module calls these objects through the interfaces, and the
// optimiser must not assume it sees every call.

#include "formats/aax/Description.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace host
{
using namespace quellmark::aax;

/** What the recording host offers and how it answers. */
struct HostSetup
{
    // False makes descriptionHost() return null.
    bool offersDescriptionHost = true;
    // False leaves the description host with no feature info, so stem formats cannot be queried.
    bool tellsStemFormats = true;
    // The formats supportsStemFormat answers true for.
    std::set<StemFormat> stemFormats { stemFormatMono, stemFormatStereo };

    // False makes newEffectDescriptor return null, after logging the request.
    bool handsOutEffectDescriptors = true;
    // Passed on to each effect, whose newComponentDescriptor returns null when it is false.
    bool handsOutComponentDescriptors = true;
    bool handsOutPropertyMaps = true;
    // True makes addEffect throw std::runtime_error after logging.
    bool throwsFromAddEffect = false;
};

/** Every call on every object of one host, in order. */
using CallLog = std::vector<std::string>;

//==============================================================================
class RecordingPropertyMap final : public PropertyMap
{
public:
    RecordingPropertyMap (CallLog& log, std::string name);

    Result addProperty (Property property, PropertyValue value) override;
    bool getProperty (Property property, PropertyValue* value) const override;

    /** (property number, value) in the order added. */
    std::vector<std::pair<int, PropertyValue>> added;

private:
    CallLog& log;
    std::string name;
};

class RecordingComponent final : public ComponentDescriptor
{
public:
    RecordingComponent (CallLog& log, std::string name, bool handsOutPropertyMaps);

    Result addAudioIn (ContextField field) override;
    Result addAudioOut (ContextField field) override;
    Result addAudioBufferLength (ContextField field) override;
    Result addSideChainIn (ContextField field) override;
    Result addPrivateData (ContextField field, std::int32_t sizeInBytes) override;
    Result addDataInPort (ContextField field, std::int32_t sizeInBytes) override;
    PropertyMap* newPropertyMap() override;
    Result addProcessProcedureNative (ProcessProcedure procedure, PropertyMap& properties) override;

    /** This component's own calls, without its property maps'. */
    std::vector<std::string> calls;

    // Every map given out, in creation order; each stays valid as long as this component.
    std::vector<std::unique_ptr<RecordingPropertyMap>> propertyMaps;
    ProcessProcedure processProcedure = nullptr;
    // The map passed with the process procedure, kept only as an address.
    const PropertyMap* processProperties = nullptr;

private:
    void record (const std::string& call);

    CallLog& log;
    std::string name;
    bool handsOutPropertyMaps;
};

class RecordingEffect final : public EffectDescriptor
{
public:
    RecordingEffect (CallLog& log, const HostSetup& setup);

    Result addName (const char* name) override;
    Result addCategory (std::uint32_t category) override;
    Result addCreationProcedure (CreationKind kind, CreationProcedure procedure) override;
    ComponentDescriptor* newComponentDescriptor() override;
    Result addComponent (ComponentDescriptor& component) override;

    std::vector<std::string> names;
    std::vector<std::uint32_t> categories;
    std::vector<std::pair<CreationKind, CreationProcedure>> creationProcedures;
    // Every component given out, whether or not it was added later.
    std::vector<std::unique_ptr<RecordingComponent>> madeComponents;
    // Only those passed to addComponent, in that order; may be shorter than madeComponents.
    std::vector<const RecordingComponent*> components;

private:
    CallLog& log;
    // Refers to the collection's setup, so the effect must not outlive its collection.
    const HostSetup& setup;
};

class RecordingFeatureInfo final : public FeatureInfo
{
public:
    RecordingFeatureInfo (CallLog& log, std::set<StemFormat> supported);

    bool supportsStemFormat (StemFormat format) const override;

private:
    CallLog& log;
    std::set<StemFormat> supported;
};

class RecordingDescriptionHost final : public DescriptionHost
{
public:
    RecordingDescriptionHost (CallLog& log, const FeatureInfo* features);

    const FeatureInfo* stemFormatFeatures() const override;

private:
    CallLog& log;
    const FeatureInfo* features;
};

//==============================================================================
class RecordingCollection final : public Collection
{
public:
    explicit RecordingCollection (HostSetup setup = {});

    EffectDescriptor* newEffectDescriptor() override;
    Result addEffect (const char* effectId, EffectDescriptor& effect) override;
    Result setManufacturerName (const char* name) override;
    Result addPackageName (const char* name) override;
    Result setPackageVersion (std::uint32_t version) override;
    const DescriptionHost* descriptionHost() const override;

    // Mutable so that const queries such as descriptionHost can log; every child object holds a
    // reference to it.
    mutable CallLog log;

    std::vector<std::unique_ptr<RecordingEffect>> madeEffects;
    // One (effect id, descriptor) pair for each successful addEffect call.
    std::vector<std::pair<std::string, const RecordingEffect*>> effects;
    std::vector<std::string> manufacturerNames;
    std::vector<std::string> packageNames;
    std::vector<std::uint32_t> packageVersions;

private:
    // Declaration order matters: setup comes before features and description because their
    // initialisers read it, and features comes before description, which points at it.
    HostSetup setup;
    RecordingFeatureInfo features;
    RecordingDescriptionHost description;
};

} // namespace host
