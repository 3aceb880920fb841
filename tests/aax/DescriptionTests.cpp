// The built AAX module, loaded with dlopen and asked for its description through its exported
// entry points by a host that records every call. No JUCE on this side.

#include "RecordingHost.h"

#include "formats/aax/EntryPoints.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

using namespace host;

namespace
{
// Packs four characters big-endian, first character in the top byte: "abcd" gives 0x61626364. The
// array size of 5 counts the terminator, so only four-character literals compile.
constexpr PropertyValue fourCharCode (const char (&code)[5])
{
    return static_cast<PropertyValue> ((static_cast<std::uint32_t> (code[0]) << 24)
                                       | (static_cast<std::uint32_t> (code[1]) << 16)
                                       | (static_cast<std::uint32_t> (code[2]) << 8)
                                       | static_cast<std::uint32_t> (code[3]));
}

constexpr Result nullObject = results::nullObject;
// The single category the effect must report, compared as a plain number.
constexpr std::uint32_t dynamicsCategory = 2;

// Every entry point the module must export. The export test walks this list, so adding a name here
// adds a check.
const char* const entryPointNames[] = { "ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory",
                                        "ACFCanUnloadNow",   "ACFStartup",           "ACFShutdown",
                                        "ACFGetSDKVersion" };

/** What one component must carry: its stems and the plug-in ids of its main layouts. */
struct ExpectedComponent
{
    // Used as the SCOPED_TRACE label, so failures show which component was being checked.
    const char* name;
    // Expected as the value of both properties 51 and 52.
    StemFormat stem;
    PropertyValue nativeId;
    PropertyValue audioSuiteId;
};

const ExpectedComponent monoComponent { "mono", stemFormatMono, fourCharCode ("jcbb"), fourCharCode ("jybb") };
const ExpectedComponent stereoComponent { "stereo", stemFormatStereo, fourCharCode ("jccc"), fourCharCode ("jycc") };

// Compared as a whole vector against what the module added, so order and count matter: a missing,
// extra, reordered or repeated property fails the check.
std::vector<std::pair<int, PropertyValue>> expectedProperties (const ExpectedComponent& component)
{
    const auto stem = static_cast<PropertyValue> (component.stem);

    return { { 11, 0x4F727673 },              // 'Orvs'
             { 12, 0x516C6D6B },              // 'Qlmk'
             { 60, 1 },
             { 51, stem },
             { 52, stem },
             { 13, component.nativeId },
             { 14, component.audioSuiteId },
             { 304, 1 },
             { 309, 1 },
             { 116, 1 } };                     // the side-chain input
}

// Looks the symbol up with dlsym and casts it to the declared pointer type; a missing symbol gives
// null. SetUp checks only registerPlugin, and each other test asserts on the pointers it uses.
template <typename Function>
Function entryPoint (void* module, const char* name)
{
    return reinterpret_cast<Function> (dlsym (module, name));
}

//==============================================================================
class AaxModule : public testing::Test
{
protected:
    // Runs once per suite, before its first test. A failed ASSERT here only returns from this
    // function and leaves module null, so SetUp checks again for each test. RTLD_NOW resolves
    // every symbol at load, so unresolved symbols fail here and not partway through a test.
    static void SetUpTestSuite()
    {
        const char* path = std::getenv ("QUELLMARK_AAX_MODULE");
        ASSERT_NE (path, nullptr);

        module = dlopen (path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (module, nullptr) << dlerror();

        registerPlugin = entryPoint<decltype (&ACFRegisterPlugin)> (module, "ACFRegisterPlugin");
        registerComponent = entryPoint<decltype (&ACFRegisterComponent)> (module, "ACFRegisterComponent");
        getClassFactory = entryPoint<decltype (&ACFGetClassFactory)> (module, "ACFGetClassFactory");
        canUnloadNow = entryPoint<decltype (&ACFCanUnloadNow)> (module, "ACFCanUnloadNow");
        startup = entryPoint<decltype (&ACFStartup)> (module, "ACFStartup");
        shutdown = entryPoint<decltype (&ACFShutdown)> (module, "ACFShutdown");
        getSdkVersion = entryPoint<decltype (&ACFGetSDKVersion)> (module, "ACFGetSDKVersion");
    }

    // Stops each test early when loading failed in SetUpTestSuite, before any null entry point is
    // called.
    void SetUp() override
    {
        ASSERT_NE (module, nullptr);
        ASSERT_NE (registerPlugin, nullptr);
    }

    /** Registers with a host set up as given; the result lands in `result`. */
    RecordingCollection& registerWith (HostSetup setup = {})
    {
        // Each call replaces the collection, destroying the previous host and everything it
        // recorded, so a reference returned by an earlier call must not be used after the next
        // one.
        collection = std::make_unique<RecordingCollection> (std::move (setup));
        result = registerPlugin (nullptr, collection.get());
        return *collection;
    }

    // Expects exactly one effect added through addEffect and returns the recorded descriptor of
    // the first one.
    const RecordingEffect& registeredEffect() const
    {
        EXPECT_EQ (collection->effects.size(), 1u);
        EXPECT_NE (collection->effects.front().second, nullptr);
        return *collection->effects.front().second;
    }

    // Static members are shared by every test of the suite and of HostSupport, which derives from
    // this fixture, so the module is loaded once per suite.
    static inline void* module = nullptr;
    static inline decltype (&ACFRegisterPlugin) registerPlugin = nullptr;
    static inline decltype (&ACFRegisterComponent) registerComponent = nullptr;
    static inline decltype (&ACFGetClassFactory) getClassFactory = nullptr;
    static inline decltype (&ACFCanUnloadNow) canUnloadNow = nullptr;
    static inline decltype (&ACFStartup) startup = nullptr;
    static inline decltype (&ACFShutdown) shutdown = nullptr;
    static inline decltype (&ACFGetSDKVersion) getSdkVersion = nullptr;

    std::unique_ptr<RecordingCollection> collection;
    Result result = -12345;
};

// Checks one component: a single property map with exactly the expected properties, the process
// procedure handed over with that same map, each required call present, one side-chain input, and
// the process procedure registered last.
void expectComponent (const RecordingComponent& component, const ExpectedComponent& expected)
{
    SCOPED_TRACE (expected.name);

    ASSERT_EQ (component.propertyMaps.size(), 1u);
    const auto& properties = *component.propertyMaps.front();
    EXPECT_EQ (properties.added, expectedProperties (expected));

    // The properties reach the host together with the process procedure.
    EXPECT_NE (component.processProcedure, nullptr);
    EXPECT_EQ (component.processProperties, &properties);

    const auto& calls = component.calls;
    // Matches by prefix, because recorded calls carry their arguments after the name, such as
    // "addAudioIn 3".
    const auto has = [&calls] (const std::string& prefix)
    {
        return std::any_of (calls.begin(), calls.end(), [&prefix] (const std::string& call)
                            { return call.rfind (prefix, 0) == 0; });
    };

    for (const auto* call : { "addAudioIn", "addAudioOut", "addAudioBufferLength", "addSideChainIn",
                              "addPrivateData", "addDataInPort" })
        EXPECT_TRUE (has (call)) << call;

    EXPECT_EQ (std::count_if (calls.begin(), calls.end(), [] (const std::string& call)
                              { return call.rfind ("addSideChainIn", 0) == 0; }),
               1);
    // calls includes newPropertyMap but not the map's own addProperty calls, so this checks that
    // nothing on the component follows the process procedure.
    EXPECT_EQ (calls.back(), "addProcessProcedureNative");
}
} // namespace

//==============================================================================
TEST_F (AaxModule, ExportsTheSevenEntryPoints)
{
    for (const auto* name : entryPointNames)
        EXPECT_NE (dlsym (module, name), nullptr) << name;

    // These entry points must not be exported by this module.
    for (const auto* name : { "createPluginFilter", "GetPluginFactory" })
        EXPECT_EQ (dlsym (module, name), nullptr) << name;
}

TEST_F (AaxModule, RegistersTheEffectWithItsIdentity)
{
    const auto& host = registerWith();
    ASSERT_EQ (result, results::success);

    ASSERT_EQ (host.effects.size(), 1u);
    EXPECT_EQ (host.effects.front().first, "com.Orv.OrvCompressor");
    ASSERT_EQ (host.madeEffects.size(), 1u);
    EXPECT_EQ (host.effects.front().second, host.madeEffects.front().get());

    EXPECT_EQ (host.manufacturerNames, std::vector<std::string> { "Orv" });
    EXPECT_EQ (host.packageNames, (std::vector<std::string> { "Compressor", "Quellmark" }));
    EXPECT_EQ (host.packageVersions, std::vector<std::uint32_t> { 0x00010001u });

    // The effect is described in full before the collection-level values are set.
    std::vector<std::string> collectionCalls;
    // Keeps only collection-level calls, leaving out the descriptionHost query, so effect and
    // component calls and that query can sit anywhere without changing the comparison.
    std::copy_if (host.log.begin(), host.log.end(), std::back_inserter (collectionCalls),
                  [] (const std::string& call) { return call.rfind ("collection.", 0) == 0 && call != "collection.descriptionHost"; });

    const std::vector<std::string> expectedCalls { "collection.newEffectDescriptor",
                                                   "collection.addEffect com.Orv.OrvCompressor",
                                                   "collection.setManufacturerName Orv",
                                                   "collection.addPackageName Compressor",
                                                   "collection.addPackageName Quellmark",
                                                   "collection.setPackageVersion 0x00010001" };
    EXPECT_EQ (collectionCalls, expectedCalls);

    // From addEffect to the end of the log every entry is a collection call, so the effect and its
    // components are never touched after the effect is added.
    const auto addEffect = std::find (host.log.begin(), host.log.end(), expectedCalls[1]);
    ASSERT_NE (addEffect, host.log.end());
    EXPECT_TRUE (std::all_of (addEffect, host.log.end(), [] (const std::string& call)
                              { return call.rfind ("collection.", 0) == 0; }));
}

TEST_F (AaxModule, NamesTheEffectOnceInTheDynamicsCategory)
{
    registerWith();
    ASSERT_EQ (result, results::success);

    const auto& effect = registeredEffect();
    EXPECT_EQ (effect.names, std::vector<std::string> { "Quellmark" });
    EXPECT_EQ (effect.categories, std::vector<std::uint32_t> { dynamicsCategory });
}

TEST_F (AaxModule, DescribesAMonoAndAStereoComponentWithSideChain)
{
    registerWith();
    ASSERT_EQ (result, results::success);

    const auto& effect = registeredEffect();
    ASSERT_EQ (effect.components.size(), 2u);
    ASSERT_EQ (effect.madeComponents.size(), 2u);

    // Mono to stereo and stereo to mono are refused by the processor's layout rule.
    expectComponent (*effect.components[0], monoComponent);
    expectComponent (*effect.components[1], stereoComponent);

    EXPECT_EQ (effect.components[0], effect.madeComponents[0].get());
    EXPECT_EQ (effect.components[1], effect.madeComponents[1].get());

    // getProperty scans from the newest entry, so this reads the last value added for the
    // side-chain property.
    PropertyValue sideChain = 0;
    EXPECT_TRUE (effect.components[1]->propertyMaps.front()->getProperty (Property::supportsSideChainInput, &sideChain));
    EXPECT_EQ (sideChain, 1);
}

//==============================================================================
struct HostCase
{
    const char* name;
    // False makes the collection return no description host.
    bool offersDescriptionHost;
    // False makes the description host return no feature info, so stem support cannot be asked.
    bool tellsStemFormats;
    std::set<StemFormat> stemFormats;
    // The components expected, in the order the module must add them.
    std::vector<ExpectedComponent> components;
};

// GoogleTest calls this to print a parameter in failure messages; only the case name is printed.
void PrintTo (const HostCase& hostCase, std::ostream* stream)
{
    *stream << hostCase.name;
}

class HostSupport : public AaxModule, public testing::WithParamInterface<HostCase>
{
};

TEST_P (HostSupport, DescribesOnlyTheLayoutsTheHostSupports)
{
    const auto& param = GetParam();

    HostSetup setup;
    setup.offersDescriptionHost = param.offersDescriptionHost;
    setup.tellsStemFormats = param.tellsStemFormats;
    setup.stemFormats = param.stemFormats;

    registerWith (setup);
    ASSERT_EQ (result, results::success);

    const auto& effect = registeredEffect();
    // With otherFormatsOnly both sizes are 0 and the loop checks nothing, yet registration must
    // still succeed.
    ASSERT_EQ (effect.components.size(), param.components.size());
    EXPECT_EQ (effect.madeComponents.size(), param.components.size());

    for (size_t index = 0; index < param.components.size(); ++index)
        expectComponent (*effect.components[index], param.components[index]);

    // The effect itself is registered whatever the host supports.
    EXPECT_EQ (effect.names, std::vector<std::string> { "Quellmark" });
    EXPECT_EQ (collection->packageVersions, std::vector<std::uint32_t> { 0x00010001u });
}

// The last argument names each instantiation after its case, so a failing test shows as, for
// instance, Hosts/HostSupport.DescribesOnlyTheLayoutsTheHostSupports/stereoOnly. When the host
// gives no stem information, or no description host at all, both components are expected.
INSTANTIATE_TEST_SUITE_P (
    Hosts,
    HostSupport,
    testing::Values (HostCase { "monoAndStereo", true, true, { stemFormatMono, stemFormatStereo }, { monoComponent, stereoComponent } },
                     HostCase { "stereoOnly", true, true, { stemFormatStereo }, { stereoComponent } },
                     HostCase { "monoOnly", true, true, { stemFormatMono }, { monoComponent } },
                     HostCase { "otherFormatsOnly", true, true, { makeStemFormat (2, 3) }, {} },
                     HostCase { "noStemFormatInformation", true, false, {}, { monoComponent, stereoComponent } },
                     HostCase { "noDescriptionHost", false, false, {}, { monoComponent, stereoComponent } }),
    [] (const testing::TestParamInfo<HostCase>& testCase) { return std::string (testCase.param.name); });

//==============================================================================
TEST_F (AaxModule, NoEffectDescriptorRegistersNothing)
{
    HostSetup setup;
    setup.handsOutEffectDescriptors = false;
    const auto& host = registerWith (setup);

    EXPECT_EQ (result, nullObject);
    EXPECT_NE (result, results::success);
    // The log holding only the request shows that the module stops as soon as it gets a null
    // effect descriptor.
    EXPECT_EQ (host.log, std::vector<std::string> { "collection.newEffectDescriptor" });
    EXPECT_TRUE (host.effects.empty());
    EXPECT_TRUE (host.manufacturerNames.empty());
    EXPECT_TRUE (host.packageNames.empty());
    EXPECT_TRUE (host.packageVersions.empty());
}

TEST_F (AaxModule, NoCollectionIsANullObject)
{
    EXPECT_EQ (registerPlugin (nullptr, nullptr), nullObject);
}

TEST_F (AaxModule, ComponentsTheHostGivesNoDescriptorOrPropertyMapForAreLeftOut)
{
    // With false the host gives out neither descriptors nor maps; with true it gives out
    // descriptors but no maps. In both cases the module must ask for two descriptors, add no
    // component, and still register the effect.
    for (const bool componentDescriptors : { false, true })
    {
        SCOPED_TRACE (componentDescriptors ? "no property maps" : "no component descriptors");

        HostSetup setup;
        setup.handsOutComponentDescriptors = componentDescriptors;
        setup.handsOutPropertyMaps = false;
        const auto& host = registerWith (setup);

        ASSERT_EQ (result, results::success);
        const auto& effect = registeredEffect();
        EXPECT_TRUE (effect.components.empty());
        EXPECT_EQ (std::count (host.log.begin(), host.log.end(), "effect.newComponentDescriptor"), 2);

        // Empty when descriptors are refused; otherwise each component was asked only for a map
        // and then left out.
        for (const auto& component : effect.madeComponents)
            EXPECT_EQ (component->calls, std::vector<std::string> { "newPropertyMap" });

        EXPECT_EQ (host.packageNames, (std::vector<std::string> { "Compressor", "Quellmark" }));
    }
}

// The collection logs addEffect and then throws; the module must catch it and return
// unhandledException. Since the throw comes at addEffect, the manufacturer name is never set.
TEST_F (AaxModule, AnExceptionFromTheHostIsReportedNotPropagated)
{
    HostSetup setup;
    setup.throwsFromAddEffect = true;
    const auto& host = registerWith (setup);

    EXPECT_EQ (result, results::unhandledException);
    EXPECT_TRUE (host.effects.empty());
    EXPECT_TRUE (host.manufacturerNames.empty());

    // The module is still usable afterwards.
    registerWith();
    EXPECT_EQ (result, results::success);
    EXPECT_EQ (collection->effects.size(), 1u);
}

TEST_F (AaxModule, TheEffectsRunTimeObjectsCannotBeCreatedHere)
{
    registerWith();
    ASSERT_EQ (result, results::success);

    const auto& effect = registeredEffect();
    ASSERT_EQ (effect.creationProcedures.size(), 2u);
    // Two procedures of different kinds; each is called and must return null.
    EXPECT_NE (effect.creationProcedures[0].first, effect.creationProcedures[1].first);

    for (const auto& [kind, procedure] : effect.creationProcedures)
    {
        ASSERT_NE (procedure, nullptr);
        EXPECT_EQ (procedure(), nullptr) << static_cast<int> (kind);
    }
}

//==============================================================================
TEST_F (AaxModule, ReportsSdkVersion261)
{
    ASSERT_NE (getSdkVersion, nullptr);

    std::uint64_t version = 0;
    EXPECT_EQ (getSdkVersion (&version), results::success);
    // Compared exactly; the null-pointer call below must fail with nullObject and not write
    // anything.
    EXPECT_EQ (version, 0x00000206013451B1ull);

    EXPECT_EQ (getSdkVersion (nullptr), nullObject);
}

TEST_F (AaxModule, OffersNoFurtherComponentsOrClassFactories)
{
    ASSERT_NE (registerComponent, nullptr);
    ASSERT_NE (getClassFactory, nullptr);

    // Starts non-null (its own address) so the check below sees that the call wrote null into it.
    void* component = &component;
    EXPECT_EQ (registerComponent (nullptr, 0, &component), results::notImplemented);
    EXPECT_EQ (component, nullptr);
    EXPECT_EQ (registerComponent (nullptr, 0, nullptr), nullObject);

    const AcfUid anyId {};
    // Set non-null for the same reason as component above.
    void* factory = &factory;
    EXPECT_EQ (getClassFactory (nullptr, &anyId, &anyId, &factory), results::notImplemented);
    EXPECT_EQ (factory, nullptr);
    EXPECT_EQ (getClassFactory (nullptr, &anyId, &anyId, nullptr), nullObject);
}

TEST_F (AaxModule, StartsUpShutsDownAndCanUnloadAfterRegistration)
{
    ASSERT_NE (startup, nullptr);
    ASSERT_NE (shutdown, nullptr);
    ASSERT_NE (canUnloadNow, nullptr);

    // Calls in host order: startup, registration, the unload query, then shutdown, each expected
    // to succeed.
    EXPECT_EQ (startup (nullptr), results::success);
    registerWith();
    EXPECT_EQ (result, results::success);
    EXPECT_EQ (canUnloadNow (nullptr), results::success);
    EXPECT_EQ (shutdown (nullptr), results::success);
}
