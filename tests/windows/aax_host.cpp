// A small AAX-side host for Windows, built with MinGW-w64 for 32- and 64-bit Windows and run
// under Wine by the checks. Given the path of the AAX module of its architecture, it loads it,
// finds the seven ACF entry points (on 32-bit Windows under their stdcall-decorated names),
// and registers the plug-in with the recording host of tests/aax, then checks what was
// registered: the effect-level values, the two components and their properties, a host that
// supports stereo only, and a registration with no collection. It prints the recorded call
// log, one "ok - " or "FAIL - " line per check and a closing count line.

#include "HostChecks.h"

#include "RecordingHost.h"

#include "formats/aax/EntryPoints.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace host;

namespace
{
using hostchecks::check;

constexpr PropertyValue fourCharCode (const char (&code)[5])
{
    return static_cast<PropertyValue> ((static_cast<std::uint32_t> (code[0]) << 24)
                                       | (static_cast<std::uint32_t> (code[1]) << 16)
                                       | (static_cast<std::uint32_t> (code[2]) << 8)
                                       | static_cast<std::uint32_t> (code[3]));
}

struct ExpectedComponent
{
    StemFormat stem;
    PropertyValue nativeId;
    PropertyValue audioSuiteId;
};

const ExpectedComponent mono { stemFormatMono, fourCharCode ("jcbb"), fourCharCode ("jybb") };
const ExpectedComponent stereo { stemFormatStereo, fourCharCode ("jccc"), fourCharCode ("jycc") };

std::vector<std::pair<int, PropertyValue>> expectedProperties (const ExpectedComponent& component)
{
    const auto stem = static_cast<PropertyValue> (component.stem);
    return { { 11, fourCharCode ("Orvs") }, { 12, fourCharCode ("Qlmk") }, { 60, 1 },
             { 51, stem }, { 52, stem }, { 13, component.nativeId }, { 14, component.audioSuiteId },
             { 304, 1 }, { 309, 1 }, { 116, 1 } };
}

// The properties that a component handed to its native process procedure.
std::vector<std::pair<int, PropertyValue>> processProperties (const RecordingComponent& component)
{
    for (const auto& map : component.propertyMaps)
        if (map.get() == component.processProperties)
            return map->added;
    return {};
}

std::string hex (std::uint64_t value)
{
    char text[24];
    std::snprintf (text, sizeof (text), "0x%016llX", static_cast<unsigned long long> (value));
    return text;
}

struct Module
{
    decltype (&ACFRegisterPlugin) registerPlugin = nullptr;
    decltype (&ACFRegisterComponent) registerComponent = nullptr;
    decltype (&ACFGetClassFactory) getClassFactory = nullptr;
    decltype (&ACFCanUnloadNow) canUnloadNow = nullptr;
    decltype (&ACFStartup) startup = nullptr;
    decltype (&ACFShutdown) shutdown = nullptr;
    decltype (&ACFGetSDKVersion) getSdkVersion = nullptr;

    bool complete() const
    {
        return registerPlugin != nullptr && registerComponent != nullptr && getClassFactory != nullptr
               && canUnloadNow != nullptr && startup != nullptr && shutdown != nullptr && getSdkVersion != nullptr;
    }
};

/** Looks an entry point up by its exported name: on 32-bit Windows the stdcall decoration,
    "_" before the name and "@" and the bytes of its arguments after it. */
template <class Function>
void find (HMODULE module, const char* name, [[maybe_unused]] int argumentBytes, Function& function)
{
#if defined (_WIN64)
    const std::string exported (name);
#else
    const auto exported = "_" + std::string (name) + "@" + std::to_string (argumentBytes);
#endif
    // GetProcAddress returns a generic function pointer; the type comes from EntryPoints.h.
    function = reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (module, exported.c_str())));
}

void registerAndCheck (const Module& module)
{
    RecordingCollection collection;
    const auto result = module.registerPlugin (nullptr, &collection);
    for (const auto& line : collection.log)
        std::printf ("log %s\n", line.c_str());

    check (result == results::success, "ACFRegisterPlugin succeeds (" + std::to_string (result) + ")");
    check (collection.effects.size() == 1 && collection.effects.front().first == "com.Orv.OrvCompressor",
           "one effect, \"com.Orv.OrvCompressor\"");
    check (collection.manufacturerNames == std::vector<std::string> { "Orv" }, "manufacturer \"Orv\"");
    check (collection.packageNames == std::vector<std::string> { "Compressor", "Quellmark" },
           "package names \"Compressor\", \"Quellmark\"");
    check (collection.packageVersions == std::vector<std::uint32_t> { 0x00010001u }, "package version 0x00010001");
    if (collection.effects.size() != 1 || collection.effects.front().second == nullptr)
        return;

    const auto& effect = *collection.effects.front().second;
    check (effect.names == std::vector<std::string> { "Quellmark" }, "effect name \"Quellmark\", added once");
    check (effect.categories == std::vector<std::uint32_t> { 2u }, "category 2 (dynamics)");
    check (effect.components.size() == 2, "two components (" + std::to_string (effect.components.size()) + ")");

    const ExpectedComponent* expected[] = { &mono, &stereo };
    for (size_t i = 0; i < effect.components.size() && i < 2; ++i)
        check (processProperties (*effect.components[i]) == expectedProperties (*expected[i]),
               std::string ("component ") + (i == 0 ? "mono" : "stereo")
                   + ": properties 11, 12, 60, 51, 52, 13, 14, 304, 309, 116");
}

int run (const wchar_t* path)
{
    HMODULE handle = LoadLibraryW (path);
    check (handle != nullptr, "LoadLibrary of the module");
    if (handle == nullptr)
        return 1;

    Module module;
    find (handle, "ACFRegisterPlugin", 8, module.registerPlugin);
    find (handle, "ACFRegisterComponent", 12, module.registerComponent);
    find (handle, "ACFGetClassFactory", 16, module.getClassFactory);
    find (handle, "ACFCanUnloadNow", 4, module.canUnloadNow);
    find (handle, "ACFStartup", 4, module.startup);
    find (handle, "ACFShutdown", 4, module.shutdown);
    find (handle, "ACFGetSDKVersion", 4, module.getSdkVersion);
    check (module.complete(), "the seven ACF entry points are exported");
    if (! module.complete())
        return 1;

    check (module.startup (nullptr) == results::success, "ACFStartup succeeds");

    std::uint64_t version = 0;
    const auto versionResult = module.getSdkVersion (&version);
    check (versionResult == results::success && version == 0x00000206013451B1ull,
           "ACFGetSDKVersion reports " + hex (version));

    registerAndCheck (module);

    {
        HostSetup stereoOnly;
        stereoOnly.stemFormats = { stemFormatStereo };
        RecordingCollection collection (stereoOnly);
        module.registerPlugin (nullptr, &collection);
        const bool one = collection.effects.size() == 1 && collection.effects.front().second != nullptr
                         && collection.effects.front().second->components.size() == 1;
        check (one && processProperties (*collection.effects.front().second->components.front())
                          == expectedProperties (stereo),
               "a stereo-only host gets the stereo component alone");
    }

    {
        HostSetup noDescriptors;
        noDescriptors.handsOutEffectDescriptors = false;
        RecordingCollection collection (noDescriptors);
        check (module.registerPlugin (nullptr, &collection) == results::nullObject && collection.effects.empty(),
               "a collection that hands out no effect descriptor: null-object error, nothing registered");
    }
    check (module.registerPlugin (nullptr, nullptr) == results::nullObject, "no collection: null-object error");

    check (module.canUnloadNow (nullptr) == results::success, "ACFCanUnloadNow succeeds");
    check (module.shutdown (nullptr) == results::success, "ACFShutdown succeeds");
    check (FreeLibrary (handle) != 0, "module unloaded");
    return 0;
}
} // namespace

int wmain (int argc, wchar_t** argv)
{
    return hostchecks::runOnModule (argc, argv, "aax_host", run);
}
