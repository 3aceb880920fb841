#pragma once

// The interfaces through which the AAX module describes its effect to a host.
//
// The host implements them; the module only calls them. Everything a `new...` call hands out
// stays owned by the host-side object that made it (an effect descriptor by its collection, a
// component descriptor by its effect descriptor, a property map by its component descriptor);
// the `add...` calls give such an object back to the host by reference. Nothing is ever deleted
// across the module boundary. A `new...` call may hand out nothing.
//
// Strings are zero-terminated UTF-8 and are only read during the call.

#include <cstdint>

namespace quellmark::aax
{
using Result = std::int32_t;

namespace results
{
    constexpr Result success = 0;
    constexpr Result nullObject = -1;           // an object that was needed was not handed out
    constexpr Result notImplemented = -2;       // this module has no such object to offer
    constexpr Result unhandledException = -3;   // registration stopped on an exception
} // namespace results

//==============================================================================
/** A stem format: the format's index in the upper 16 bits, its channel count in the lower 16. */
using StemFormat = std::uint32_t;

constexpr StemFormat makeStemFormat (std::uint32_t index, std::uint32_t numChannels) noexcept
{
    return (index << 16) | numChannels;
}

constexpr StemFormat stemFormatMono = makeStemFormat (0, 1);
constexpr StemFormat stemFormatStereo = makeStemFormat (1, 2);

//==============================================================================
using PropertyValue = std::int32_t;

enum class Property : std::int32_t
{
    manufacturerId = 11,
    productId = 12,
    nativePluginId = 13,
    audioSuitePluginId = 14,
    inputStemFormat = 51,
    outputStemFormat = 52,
    canBypass = 60,
    supportsSideChainInput = 116,
    multiMonoSupport = 304,
    observesTransportState = 309
};

//==============================================================================
/** Fields of the per-instance context that the host fills before each call of the process
    procedure: what each component asks for with its audio, port and private-data calls. */
enum class ContextField : std::int32_t
{
    inputChannels,
    outputChannels,
    bufferLength,
    sideChainChannel,
    bypass,
    instance
};

/** The real-time process procedure: called with a range of instance contexts. */
using ProcessProcedure = void (*) (void* const instancesBegin[], const void* instancesEnd);

/** Makes one of the effect's run-time objects for the host; the host owns the result. */
using CreationProcedure = void* (*) ();

enum class CreationKind : std::int32_t
{
    effectParameters,
    effectGui
};

//==============================================================================
class PropertyMap
{
public:
    virtual Result addProperty (Property property, PropertyValue value) = 0;

    /** True, with the value, when the property has been added. */
    virtual bool getProperty (Property property, PropertyValue* value) const = 0;

protected:
    ~PropertyMap() = default;
};

class ComponentDescriptor
{
public:
    virtual Result addAudioIn (ContextField field) = 0;
    virtual Result addAudioOut (ContextField field) = 0;
    virtual Result addAudioBufferLength (ContextField field) = 0;
    virtual Result addSideChainIn (ContextField field) = 0;
    virtual Result addPrivateData (ContextField field, std::int32_t sizeInBytes) = 0;
    virtual Result addDataInPort (ContextField field, std::int32_t sizeInBytes) = 0;
    virtual PropertyMap* newPropertyMap() = 0;

    /** Registers the component's process procedure together with its properties. */
    virtual Result addProcessProcedureNative (ProcessProcedure procedure, PropertyMap& properties) = 0;

protected:
    ~ComponentDescriptor() = default;
};

class EffectDescriptor
{
public:
    virtual Result addName (const char* name) = 0;
    virtual Result addCategory (std::uint32_t category) = 0;
    virtual Result addCreationProcedure (CreationKind kind, CreationProcedure procedure) = 0;
    virtual ComponentDescriptor* newComponentDescriptor() = 0;
    virtual Result addComponent (ComponentDescriptor& component) = 0;

protected:
    ~EffectDescriptor() = default;
};

/** What the host tells about the features it offers. */
class FeatureInfo
{
public:
    virtual bool supportsStemFormat (StemFormat format) const = 0;

protected:
    ~FeatureInfo() = default;
};

class DescriptionHost
{
public:
    /** The host's stem-format support, or nothing when the host does not tell. */
    virtual const FeatureInfo* stemFormatFeatures() const = 0;

protected:
    ~DescriptionHost() = default;
};

/** The collection that the host asks the module to fill with its effects. */
class Collection
{
public:
    virtual EffectDescriptor* newEffectDescriptor() = 0;
    virtual Result addEffect (const char* effectId, EffectDescriptor& effect) = 0;
    virtual Result setManufacturerName (const char* name) = 0;
    virtual Result addPackageName (const char* name) = 0;
    virtual Result setPackageVersion (std::uint32_t version) = 0;

    /** The host's description services; a host may offer none. */
    virtual const DescriptionHost* descriptionHost() const = 0;

protected:
    ~Collection() = default;
};

} // namespace quellmark::aax
