// The module's class factory read directly through the VST3 interfaces, as a host's scanner
// reads it: no JUCE on this side.

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace Steinberg;

/** The compatibility interface, as a host declares it. Not in an anonymous namespace: the
    implementation lives in the module, and the optimiser must not assume it knows every class
    that derives from it. */
namespace host
{
// Declares the one method a host calls on the compatibility class, plus an iid to ask for it by;
// CompatibilityClassDeclaresNoReplacedPlugins gets it from the factory with createInstance and
// reads its answer through a StringStream.
class IPluginCompatibility : public FUnknown
{
public:
    virtual tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) = 0;
    static const FUID iid;
};

// DECLARE_CLASS_IID builds the id from four 32-bit words and DEF_CLASS_IID defines iid from it;
// this exact id is what createInstance passes when the test asks the module for this interface.
DECLARE_CLASS_IID (IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)
DEF_CLASS_IID (IPluginCompatibility)
} // namespace host

namespace
{
using host::IPluginCompatibility;

/** A stream that collects what is written into it. */
class StringStream : public IBStream
{
public:
    // Offers nothing beyond IBStream: the out-pointer is cleared and kNoInterface returned for
    // every id.
    tresult PLUGIN_API queryInterface (const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }

    // No count is kept: the stream lives on the test's stack, and release never deletes it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void*, int32, int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;

        return kResultFalse;
    }

    // Appends the bytes as they come, adding nothing between writes, so text holds every write in
    // order; writes of "[" and "]" leave "[]". The whole count is always reported as written.
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        text.append (static_cast<const char*> (buffer), (size_t) numBytes);

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64, int32, int64*) override { return kNotImplemented; }
    // Writes only append, so the end of text is the only position there is.
    tresult PLUGIN_API tell (int64* position) override
    {
        *position = (int64) text.size();
        return kResultOk;
    }

    std::string text;
};

// Narrows each UTF-16 unit to a char by plain cast up to the first zero unit: ASCII such as
// "Default" comes through unchanged, while a unit above 0x7F does not survive as written.
std::string fromUtf16 (const char16* text)
{
    std::string result;

    for (; *text != 0; ++text)
        result += static_cast<char> (*text);

    return result;
}

// FUID's string form is 32 hex digits, so 33 zeroed chars leave room for the terminator;
// expectedClasses writes its ids in that same form.
std::string idString (const TUID id)
{
    char text[33] {};
    FUID::fromTUID (id).toString (text);
    return text;
}

// Row i is checked against the class the factory reports at index i, so the rows must stay in the
// factory's order.
struct ExpectedClass
{
    const char* category;
    const char* id;
    const char* subCategories;
};

const ExpectedClass expectedClasses[] = {
    { "Audio Module Class", "ABCDEF019182FAEB4F727673516C6D6B", "Fx|Dynamics" },
    { "Component Controller Class", "ABCDEF011234ABCD4F727673516C6D6B", "Fx|Dynamics" },
    { "Plugin Compatibility Class", "ABCDEF01C0DEF00D4F727673516C6D6B", "" },
};

class Module : public testing::Test
{
protected:
    // Loads the module once for the whole suite, as a host does: the library under
    // QUELLMARK_BUNDLE, then ModuleEntry with its own handle, and only then GetPluginFactory. A
    // failed assertion here leaves getFactory null, which each test's SetUp then reports.
    static void SetUpTestSuite()
    {
        const char* bundle = std::getenv ("QUELLMARK_BUNDLE");
        ASSERT_NE (bundle, nullptr);

        const auto path = std::string (bundle) + "/Contents/x86_64-linux/Quellmark.so";
        // RTLD_NOW resolves every undefined symbol at load, so an unresolved reference fails here
        // with dlerror's message rather than later inside a test.
        handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();

        using EntryFunction = bool (*) (void*);
        auto entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry (handle));

        getFactory = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr);
    }

    // Runs only if the load got a handle; ModuleExit, if exported, is called once after all tests
    // and must report success.
    static void TearDownTestSuite()
    {
        if (handle == nullptr)
            return;

        using ExitFunction = bool (*)();

        if (auto exit = reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit")))
        {
            EXPECT_TRUE (exit());
        }
    }

    // Each test takes a factory of its own, since every getFactory call returns a new object owned
    // by the caller.
    void SetUp() override
    {
        ASSERT_NE (getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    // The release must bring the count to zero; interfaces a test queried from the factory, such
    // as factory2 and factory3, are released before this.
    void TearDown() override
    {
        if (factory != nullptr)
        {
            EXPECT_EQ (factory->release(), 0u);
        }
    }

    // Asks the factory for a further interface by its iid; a non-null result carries a reference
    // the caller must release, and result stays null if the module does not fill it.
    template <typename Interface>
    Interface* query()
    {
        Interface* result = nullptr;
        EXPECT_EQ (factory->queryInterface (Interface::iid, reinterpret_cast<void**> (&result)), kResultOk);
        return result;
    }

    static inline void* handle = nullptr;
    static inline GetFactoryProc getFactory = nullptr;
    IPluginFactory* factory = nullptr;
};
} // namespace

// Looks each name up through the module's handle: the three VST3 entry points must resolve, the
// two other names must not.
TEST_F (Module, ExportsOnlyTheVst3EntryPoints)
{
    for (const auto* name : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (dlsym (handle, name), nullptr) << name;

    for (const auto* name : { "juceGetPluginFactory", "createPluginFilter" })
        EXPECT_EQ (dlsym (handle, name), nullptr) << name;
}

// A new factory starts with one reference, so the counts run 1, addRef to 2, release to 1, release
// to 0; the fixture's own factory is not touched.
TEST_F (Module, EveryCallGivesANewFactoryOwnedByTheCaller)
{
    auto* second = getFactory();
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, factory);

    EXPECT_EQ (second->addRef(), 2u);
    EXPECT_EQ (second->release(), 1u);
    EXPECT_EQ (second->release(), 0u);
}

TEST_F (Module, FactoryInformationNamesTheVendor)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);

    EXPECT_STREQ (info.vendor, "Orv");
    EXPECT_STREQ (info.url, "orv.example");
    EXPECT_STREQ (info.email, "info@orv.example");
    EXPECT_EQ (info.flags, 16);
}

TEST_F (Module, ListsThreeClassesInEveryForm)
{
    ASSERT_EQ (factory->countClasses(), 3);

    auto* factory2 = query<IPluginFactory2>();
    auto* factory3 = query<IPluginFactory3>();
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    // Each class is read three ways; in the Unicode PClassInfoW the category and subcategories
    // stay 8-bit strings, while name, vendor and versions are UTF-16 and go through fromUtf16.
    for (int32 index = 0; index < 3; ++index)
    {
        const auto& expected = expectedClasses[index];
        SCOPED_TRACE (expected.category);

        PClassInfo info {};
        ASSERT_EQ (factory->getClassInfo (index, &info), kResultOk);
        EXPECT_EQ (idString (info.cid), expected.id);
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "Quellmark");

        PClassInfo2 info2 {};
        ASSERT_EQ (factory2->getClassInfo2 (index, &info2), kResultOk);
        EXPECT_EQ (idString (info2.cid), expected.id);
        EXPECT_EQ (info2.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info2.category, expected.category);
        EXPECT_STREQ (info2.name, "Quellmark");
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_STREQ (info2.subCategories, expected.subCategories);
        EXPECT_STREQ (info2.vendor, "Orv");
        EXPECT_STREQ (info2.version, "1.0.1");
        EXPECT_STREQ (info2.sdkVersion, "VST 3.7.8");

        PClassInfoW infoW {};
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &infoW), kResultOk);
        EXPECT_EQ (idString (infoW.cid), expected.id);
        EXPECT_EQ (infoW.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (infoW.category, expected.category);
        EXPECT_EQ (fromUtf16 (infoW.name), "Quellmark");
        EXPECT_EQ (infoW.classFlags, 0u);
        EXPECT_STREQ (infoW.subCategories, expected.subCategories);
        EXPECT_EQ (fromUtf16 (infoW.vendor), "Orv");
        EXPECT_EQ (fromUtf16 (infoW.version), "1.0.1");
        EXPECT_EQ (fromUtf16 (infoW.sdkVersion), "VST 3.7.8");
    }

    // Out-of-range indices are refused, not read past the list.
    PClassInfo info {};
    // Both ends are probed: 3, one past the last class, and -1.
    EXPECT_EQ (factory->getClassInfo (3, &info), kInvalidArgument);
    EXPECT_EQ (factory->getClassInfo (-1, &info), kInvalidArgument);

    factory2->release();
    factory3->release();
}

TEST_F (Module, ClassIdsCarryTheManufacturerAndPluginCodes)
{
    PClassInfo info {};
    ASSERT_EQ (factory->getClassInfo (0, &info), kResultOk);

    // fromTUID splits the 16-byte id into four 32-bit words, the four 8-digit groups of the first
    // row's id in expectedClasses.
    const auto id = FUID::fromTUID (info.cid);
    EXPECT_EQ (id.getLong1(), 0xABCDEF01u);
    EXPECT_EQ (id.getLong2(), 0x9182FAEBu);
    EXPECT_EQ (id.getLong3(), 0x4F727673u); // 'Orvs'
    EXPECT_EQ (id.getLong4(), 0x516C6D6Bu); // 'Qlmk'
}

TEST_F (Module, CompatibilityClassDeclaresNoReplacedPlugins)
{
    PClassInfo info {};
    ASSERT_EQ (factory->getClassInfo (2, &info), kResultOk);

    IPluginCompatibility* compatibility = nullptr;
    // Index 2 is the compatibility class in expectedClasses; its instance is asked directly for
    // IPluginCompatibility by iid.
    ASSERT_EQ (factory->createInstance (info.cid, IPluginCompatibility::iid, reinterpret_cast<void**> (&compatibility)),
               kResultOk);
    ASSERT_NE (compatibility, nullptr);

    StringStream stream;
    EXPECT_EQ (compatibility->getCompatibilityJSON (&stream), kResultOk);
    // The whole JSON written must be an empty array, with nothing before or after it.
    EXPECT_EQ (stream.text, "[]");
    EXPECT_EQ (compatibility->release(), 0u);
}

TEST_F (Module, ItsOneProgramHasAName)
{
    // A program scan as a validator and a host's preset menu make it: the audio component and
    // its edit controller created and connected, then the controller's program lists read
    // through IUnitInfo. Every list and every program in it must have a name.
    PClassInfo componentInfo {};
    ASSERT_EQ (factory->getClassInfo (0, &componentInfo), kResultOk);

    Vst::IComponent* component = nullptr;
    ASSERT_EQ (factory->createInstance (componentInfo.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component)),
               kResultOk);
    ASSERT_NE (component, nullptr);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);

    TUID controllerId {};
    // The component names its controller's class; that id, not a row of expectedClasses, is what
    // createInstance gets next.
    ASSERT_EQ (component->getControllerClassId (controllerId), kResultTrue);
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ (factory->createInstance (controllerId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)),
               kResultOk);
    ASSERT_NE (controller, nullptr);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);

    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint)), kResultOk);
    ASSERT_EQ (controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint)), kResultOk);
    // Connected both ways, each point to the other, before the controller's program lists are
    // read.
    ASSERT_EQ (componentPoint->connect (controllerPoint), kResultTrue);
    ASSERT_EQ (controllerPoint->connect (componentPoint), kResultTrue);

    Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (controller->queryInterface (Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)), kResultOk);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    // 0 is the list's position; its id, which may differ, is what getProgramName and the root unit
    // refer to.
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultTrue);
    EXPECT_GE (list.id, 0);
    EXPECT_NE (fromUtf16 (list.name), "");
    ASSERT_EQ (list.programCount, 1);

    Vst::String128 name {};
    EXPECT_EQ (units->getProgramName (list.id, 0, name), kResultTrue);
    EXPECT_EQ (fromUtf16 (name), "Default");

    // The root unit offers that list, as hosts find it.
    Vst::UnitInfo root {};
    ASSERT_GE (units->getUnitCount(), 1);
    // Unit index 0 is read as the root; its programListId must be the id of the one list found
    // above.
    ASSERT_EQ (units->getUnitInfo (0, root), kResultTrue);
    EXPECT_EQ (root.programListId, list.id);

    // Taken down in reverse of setup: both connections undone before their points are released,
    // and each object terminated before its last release, controller first.
    units->release();
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    componentPoint->release();
    controllerPoint->release();
    controller->terminate();
    controller->release();
    component->terminate();
    component->release();
}
