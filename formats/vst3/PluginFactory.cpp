// Quellmark's VST3 class factory.
//
// JUCE's VST3 client supplies the audio component and the edit controller through its own
// factory, which this build renames to juceGetPluginFactory. The factory here serves those two
// classes through it and adds a third, the plug-in compatibility class, through which a host asks
// which older plug-ins this one replaces (none).

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>
#include <cstring>
#include <mutex>

using namespace Steinberg;

extern "C" IPluginFactory* PLUGIN_API juceGetPluginFactory();

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

namespace quellmark::vst3
{
/** The interface of the compatibility class: one method after FUnknown's three. */
class IPluginCompatibility : public FUnknown
{
public:
    virtual tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) = 0;

    static const FUID iid;
};

DECLARE_CLASS_IID (IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)
DEF_CLASS_IID (IPluginCompatibility)

namespace
{
constexpr const char* compatibilityCategory = "Plugin Compatibility Class";
constexpr int32 numClasses = 3;
constexpr int32 compatibilityClassIndex = 2;

const TUID compatibilityClassId = INLINE_UID (0xABCDEF01, 0xC0DEF00D, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);

bool sameId (const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::memcmp (a, b, sizeof (TUID)) == 0;
}

template <typename Interface>
bool answersTo (const TUID requested, void** object, Interface* self)
{
    if (! sameId (requested, Interface::iid))
        return false;

    self->addRef();
    *object = self;
    return true;
}

/** Reference counting for an object that implements one interface hierarchy; the object
    starts with one reference, which its creator hands on. */
template <typename Interface>
class RefCounted : public Interface
{
public:
    uint32 PLUGIN_API addRef() override { return ++refCount; }

    uint32 PLUGIN_API release() override
    {
        const auto remaining = --refCount;

        if (remaining == 0)
            delete this;

        return remaining;
    }

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<uint32> refCount { 1 };
};

//==============================================================================
class PluginCompatibility final : public RefCounted<IPluginCompatibility>
{
public:
    tresult PLUGIN_API queryInterface (const TUID requested, void** object) override
    {
        if (object == nullptr)
            return kInvalidArgument;

        if (answersTo<IPluginCompatibility> (requested, object, this)
            || answersTo<FUnknown> (requested, object, static_cast<FUnknown*> (this)))
            return kResultOk;

        *object = nullptr;
        return kNoInterface;
    }

    // A JSON list of the plug-ins this one replaces, which a processor would name through its
    // VST3 client extensions. The processor is asked; it offers no extensions, so the list is
    // empty.
    tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) override
    {
        if (stream == nullptr)
            return kInvalidArgument;

        {
            const juce::ScopedJuceInitialiser_GUI libraryInitialiser;
            const auto processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_VST3);
            const bool offersExtensions = dynamic_cast<juce::VST3ClientExtensions*> (processor.get()) != nullptr;
            jassert (! offersExtensions);
            juce::ignoreUnused (offersExtensions);
        }

        static constexpr char emptyList[] = "[]";
        constexpr int32 length = 2;
        int32 written = 0;

        if (stream->write (const_cast<char*> (emptyList), length, &written) != kResultOk || written != length)
            return kResultFalse;

        return kResultOk;
    }

};

//==============================================================================
/** JUCE's factory, created once per loaded module and kept while the module is loaded. Hosts
    may ask for factories from several threads at once; JUCE's own creation is not guarded. */
IPluginFactory3* frameworkFactory()
{
    static IPluginFactory3* const factory = []() -> IPluginFactory3*
    {
        auto* base = juceGetPluginFactory();

        if (base == nullptr)
            return nullptr;

        IPluginFactory3* third = nullptr;
        base->queryInterface (IPluginFactory3::iid, reinterpret_cast<void**> (&third));
        base->release();
        return third;
    }();

    return factory;
}

const PClassInfo2& compatibilityClassInfo2()
{
    static const PClassInfo2 info (compatibilityClassId,
                                   PClassInfo::kManyInstances,
                                   compatibilityCategory,
                                   JucePlugin_Name,
                                   0,
                                   "",
                                   JucePlugin_Manufacturer,
                                   JucePlugin_VersionString,
                                   kVstVersionString);
    return info;
}

/** An ASCII text into a zeroed UTF-16 field of the SDK, cut to the field less its terminator. */
template <size_t size>
void copyWidened (char16 (&destination)[size], const char8* source)
{
    for (size_t i = 0; i + 1 < size && source[i] != 0; ++i)
        destination[i] = static_cast<char16> (source[i]);
}

const PClassInfoW& compatibilityClassInfoW()
{
    // The same record in UTF-16. (The SDK's own PClassInfoW::fromAscii writes one element past a
    // field whose text fills it.)
    static const PClassInfoW info = []
    {
        const auto& ascii = compatibilityClassInfo2();
        PClassInfoW result;
        std::memcpy (result.cid, ascii.cid, sizeof (TUID));
        result.cardinality = ascii.cardinality;
        std::memcpy (result.category, ascii.category, sizeof (result.category));
        copyWidened (result.name, ascii.name);
        result.classFlags = ascii.classFlags;
        std::memcpy (result.subCategories, ascii.subCategories, sizeof (result.subCategories));
        copyWidened (result.vendor, ascii.vendor);
        copyWidened (result.version, ascii.version);
        copyWidened (result.sdkVersion, ascii.sdkVersion);
        return result;
    }();

    return info;
}

//==============================================================================
class PluginFactory final : public RefCounted<IPluginFactory3>
{
public:
    PluginFactory() : framework (frameworkFactory()) { ++liveFactories; }

    ~PluginFactory() override
    {
        // The last factory the host releases drops the host context JUCE's factory holds.
        if (--liveFactories == 0 && framework != nullptr)
            framework->setHostContext (nullptr);
    }

    tresult PLUGIN_API queryInterface (const TUID requested, void** object) override
    {
        if (object == nullptr)
            return kInvalidArgument;

        if (answersTo<IPluginFactory3> (requested, object, this)
            || answersTo<IPluginFactory2> (requested, object, static_cast<IPluginFactory2*> (this))
            || answersTo<IPluginFactory> (requested, object, static_cast<IPluginFactory*> (this))
            || answersTo<FUnknown> (requested, object, static_cast<FUnknown*> (this)))
            return kResultOk;

        *object = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
    {
        if (info == nullptr || framework == nullptr)
            return kInvalidArgument;

        return framework->getFactoryInfo (info);
    }

    int32 PLUGIN_API countClasses() override { return framework != nullptr ? numClasses : 0; }

    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        if (info == nullptr || ! isValidIndex (index))
            return kInvalidArgument;

        if (index != compatibilityClassIndex)
            return framework->getClassInfo (index, info);

        // The leading fields of the version 2 record, which are those of the version 1 record.
        const auto& full = compatibilityClassInfo2();
        std::memcpy (info->cid, full.cid, sizeof (TUID));
        info->cardinality = full.cardinality;
        std::memcpy (info->category, full.category, sizeof (info->category));
        std::memcpy (info->name, full.name, sizeof (info->name));
        return kResultOk;
    }

    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        if (info == nullptr || ! isValidIndex (index))
            return kInvalidArgument;

        if (index != compatibilityClassIndex)
            return framework->getClassInfo2 (index, info);

        *info = compatibilityClassInfo2();
        return kResultOk;
    }

    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
    {
        if (info == nullptr || ! isValidIndex (index))
            return kInvalidArgument;

        if (index != compatibilityClassIndex)
            return framework->getClassInfoUnicode (index, info);

        *info = compatibilityClassInfoW();
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (FIDString classId, FIDString interfaceId, void** object) override
    {
        if (object == nullptr)
            return kInvalidArgument;

        *object = nullptr;

        if (classId == nullptr || interfaceId == nullptr || framework == nullptr)
            return kInvalidArgument;

        if (! sameId (classId, compatibilityClassId))
            return framework->createInstance (classId, interfaceId, object);

        auto* instance = new PluginCompatibility();
        TUID requested;
        std::memcpy (requested, interfaceId, sizeof (TUID));
        const auto result = instance->queryInterface (requested, object);
        instance->release();
        return result;
    }

    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        return framework != nullptr ? framework->setHostContext (context) : kNotImplemented;
    }

private:
    bool isValidIndex (int32 index) const { return framework != nullptr && index >= 0 && index < numClasses; }

    IPluginFactory3* const framework;

    static inline std::atomic<int> liveFactories { 0 };
};
} // namespace
} // namespace quellmark::vst3

//==============================================================================
// Every call hands the host a factory of its own, which the host releases.
extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return new quellmark::vst3::PluginFactory();
}
