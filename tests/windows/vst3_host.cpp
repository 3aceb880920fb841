// A small VST3 host for Windows, built with MinGW-w64 for 32- and 64-bit Windows against the
// VST3 SDK interface headers and run under Wine by the checks. Given the path of a module file,
// or of a bundle folder (whose Contents\x86-win holds the 32-bit module and Contents\x86_64-win
// the 64-bit one, as hosts of each find them), it
//   - prints the instruction sets that the CPU reports (under emulation: the emulated CPU's),
//   - loads the module, calls InitDll and asks GetPluginFactory for the factory,
//   - prints the factory record and every class record (8-bit, second and UTF-16 forms),
//   - creates the audio component and its edit controller and connects them,
//   - prints the buses, lists the parameters and the programs of the controller's program lists,
//   - processes audio blocks (with one parameter change sent along),
//   - saves the component state, loads it into a second instance and reads it back,
//   - releases everything and calls ExitDll.
// Lines starting with "cpu", "factory", "class[", "bus", "param[", "program[" are records for
// the caller to compare; "ok - " and "FAIL - " lines are the host's own checks, closed by a
// count line.

#include "HostChecks.h"

#include <windows.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cpuid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
using hostchecks::check;

// Converts at most maxChars UTF-16 units, stopping at the first zero, and encodes each unit as
// one, two or three UTF-8 bytes. The class checks compare its output with the plug-in's 8-bit
// strings. For example, 0x00E9 becomes 0xC3 0xA9.
std::string utf8 (const char16* text, size_t maxChars)
{
    std::string out;
    for (size_t i = 0; i < maxChars && text[i] != 0; ++i)
    {
        const auto c = static_cast<uint32_t> (text[i]);
        // Units below 0x80 pass through as one unchanged byte.
        if (c < 0x80)
        {
            out += static_cast<char> (c);
        }
        else if (c < 0x800)
        {
            // The two-byte form covers 0x80 to 0x7FF. The lead byte holds the top five bits and
            // the follower the low six. For 0xE9: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += static_cast<char> (0xC0 | (c >> 6));
            out += static_cast<char> (0x80 | (c & 0x3F));
        }
        else
        {
            // A char16 holds at most 0xFFFF, so c >> 12 fits the four free bits of the 0xE0 lead
            // byte.
            out += static_cast<char> (0xE0 | (c >> 12));
            out += static_cast<char> (0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char> (0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The SDK's fixed-size char fields are not terminated when full. strnlen caps the length at the
// field size, so the copy stops at the field's end.
std::string text8 (const char8* text, size_t maxChars)
{
    return std::string (text, strnlen (text, maxChars));
}

// Renders the 16 bytes of a class id as 32 uppercase hex digits, in memory order. The "class["
// records print ids this way.
std::string hex (const TUID id)
{
    std::string out;
    char byte[3];
    for (int i = 0; i < 16; ++i)
    {
        // Casting through unsigned char first keeps a byte such as 0x9C printing as "9C" rather
        // than a sign-extended value. The three-char buffer holds two digits and the terminator.
        std::snprintf (byte, sizeof (byte), "%02X", static_cast<unsigned> (static_cast<unsigned char> (id[i])));
        out += byte;
    }
    return out;
}

// Class ids are compared byte for byte over the full 16-byte TUID.
bool sameId (const TUID a, const TUID b)
{
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

//==============================================================================
// Minimal reference counting shared by the host-side objects below. They live on the
// stack of run(); the count only has to satisfy the plug-in's addRef/release pairs.
// The SDK's interfaces are COM-style and never deleted through a base pointer, so their
// non-virtual destructors are as intended.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template <class Base>
class HostObject : public Base
{
public:
    // Only counts; reaching zero deletes nothing. The returned value is the new count, starting
    // from 1.
    uint32 PLUGIN_API addRef() override { return ++refCount; }
    uint32 PLUGIN_API release() override { return --refCount; }

protected:
    HostObject() = default;
    virtual ~HostObject() = default;

    // The shared body of queryInterface. For the object's own interface id or FUnknown, it hands
    // out this object as Base and adds a reference, as a COM-style query must. Any other id clears
    // *obj and answers kNoInterface.
    tresult answer (const TUID asked, const TUID own, void** obj)
    {
        if (FUnknownPrivate::iidEqual (asked, own) || FUnknownPrivate::iidEqual (asked, FUnknown_iid))
        {
            addRef();
            *obj = static_cast<Base*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

private:
    // Starts at 1 for the creator's own reference.
    uint32 refCount = 1;
};

// A growable byte buffer with a read/write cursor. run() passes it to getState to collect a
// component's state and to setState/setComponentState to feed one back.
class MemoryStream final : public HostObject<IBStream>, public ISizeableStream
{
public:
    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        // ISizeableStream is tested first because answer knows only one interface id besides
        // FUnknown. The ISizeableStream base sits elsewhere in the object, so it needs its own
        // cast.
        if (FUnknownPrivate::iidEqual (asked, ISizeableStream_iid))
        {
            addRef();
            *obj = static_cast<ISizeableStream*> (this);
            return kResultOk;
        }
        return answer (asked, IBStream_iid, obj);
    }
    // Both bases declare addRef and release. These overrides send both through the one counter in
    // HostObject<IBStream>.
    uint32 PLUGIN_API addRef() override { return HostObject<IBStream>::addRef(); }
    uint32 PLUGIN_API release() override { return HostObject<IBStream>::release(); }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // After a seek the cursor may lie beyond the end; the min then makes nothing available.
        // With 10 bytes and the cursor at 12, read copies 0 bytes and still answers kResultOk.
        const auto available = bytes.size() - std::min (position, bytes.size());
        // A negative request is treated as a request for zero bytes.
        const auto count = std::min (available, static_cast<size_t> (std::max (numBytes, int32 { 0 })));
        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, count);
        // The cursor moves only by the bytes actually copied.
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32> (count);
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        // A negative size writes nothing.
        const auto count = static_cast<size_t> (std::max (numBytes, int32 { 0 }));
        // Writing past the end grows the buffer. resize zero-fills any gap left by a seek: with 4
        // bytes, the cursor at 6 and 3 bytes written, the size becomes 9 and bytes 4 and 5 are
        // zero.
        if (bytes.size() < position + count)
            bytes.resize (position + count);
        if (count > 0)
            std::memcpy (bytes.data() + position, buffer, count);
        position += count;
        if (numBytesWritten != nullptr)
            *numBytesWritten = static_cast<int32> (count);
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // Any mode other than kIBSeekCur or kIBSeekEnd counts from the start.
        int64 base = 0;
        if (mode == kIBSeekCur)
            base = static_cast<int64> (position);
        else if (mode == kIBSeekEnd)
            base = static_cast<int64> (bytes.size());
        const auto target = base + pos;
        // A target before the start is refused and leaves the cursor where it was. Targets past
        // the end are accepted.
        if (target < 0)
            return kInvalidArgument;
        position = static_cast<size_t> (target);
        if (result != nullptr)
            *result = target;
        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = static_cast<int64> (position);
        return kResultTrue;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = static_cast<int64> (bytes.size());
        return kResultOk;
    }
    // Truncates or zero-extends the bytes; the cursor is left as it is, even if now beyond the
    // end.
    tresult PLUGIN_API setStreamSize (int64 size) override
    {
        bytes.resize (static_cast<size_t> (size));
        return kResultOk;
    }

    // getState leaves the cursor at the end. This brings it back so the same bytes can be read
    // again.
    void rewind() { position = 0; }
    // Public so run() can copy a saved state in or out without going through read and write.
    std::vector<char> bytes;

private:
    size_t position = 0;
};

// The context run() passes to initialize on both the audio component and the edit controller.
class HostApplication final : public HostObject<Vst::IHostApplication>
{
public:
    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        return answer (asked, Vst::IHostApplication_iid, obj);
    }
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        // The name is widened character by character into the String128. It is far shorter than
        // 128 units, so the terminator always fits.
        const char* text = "Quellmark test host";
        size_t i = 0;
        for (; text[i] != 0; ++i)
            name[i] = static_cast<Vst::TChar> (text[i]);
        name[i] = 0;
        return kResultOk;
    }
    // Refuses every request, so the plug-in gets no host-made objects through this context.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }
};

// Accepts every edit and restart request from the controller and does nothing with it.
class ComponentHandler final : public HostObject<Vst::IComponentHandler>
{
public:
    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        return answer (asked, Vst::IComponentHandler_iid, obj);
    }
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
};

// One parameter with one point at sample offset 0.
class ParamQueue final : public HostObject<Vst::IParamValueQueue>
{
public:
    ParamQueue (Vst::ParamID paramId, Vst::ParamValue normalised) : id (paramId), value (normalised) {}
    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        return answer (asked, Vst::IParamValueQueue_iid, obj);
    }
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    // Only index 0 exists; any other index is refused.
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& v) override
    {
        if (index != 0)
            return kInvalidArgument;
        sampleOffset = 0;
        v = value;
        return kResultOk;
    }
    // The queue is read-only; the plug-in cannot add points to it.
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

private:
    Vst::ParamID id;
    Vst::ParamValue value;
};

// A list of queues the host sends into process. It holds plain pointers and owns none of them;
// run() pushes a queue that lives on its stack.
class ParamChanges final : public HostObject<Vst::IParameterChanges>
{
public:
    tresult PLUGIN_API queryInterface (const TUID asked, void** obj) override
    {
        return answer (asked, Vst::IParameterChanges_iid, obj);
    }
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32> (queues.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // An out-of-range index answers nullptr.
        return index >= 0 && static_cast<size_t> (index) < queues.size() ? queues[static_cast<size_t> (index)] : nullptr;
    }
    // Refuses to add queues: the index comes back as -1 and the pointer as null.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32& index) override
    {
        index = -1;
        return nullptr;
    }
    std::vector<Vst::IParamValueQueue*> queues;
};

// Returns the interface together with the reference the query added, which the caller must
// release. Answers nullptr for a null object or an interface it does not offer.
template <class Interface>
Interface* query (FUnknown* object, const TUID iid)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

//==============================================================================
void printFactory (IPluginFactory& factory)
{
    // Zero-initialised, so every text field ends in zeros even if the call fills nothing.
    PFactoryInfo info {};
    check (factory.getFactoryInfo (&info) == kResultOk, "getFactoryInfo");
    std::printf ("factory vendor=\"%s\" url=\"%s\" email=\"%s\" flags=%d\n",
                 text8 (info.vendor, PFactoryInfo::kNameSize).c_str(),
                 text8 (info.url, PFactoryInfo::kURLSize).c_str(),
                 text8 (info.email, PFactoryInfo::kEmailSize).c_str(),
                 static_cast<int> (info.flags));
}

// Prints every class in its three forms and checks that the forms agree.
void printClasses (IPluginFactory& factory, TUID componentId, TUID controllerId)
{
    // Both references are released at the end of this function.
    auto* factory2 = query<IPluginFactory2> (&factory, IPluginFactory2_iid);
    auto* factory3 = query<IPluginFactory3> (&factory, IPluginFactory3_iid);
    check (factory2 != nullptr && factory3 != nullptr, "factory offers IPluginFactory2 and IPluginFactory3");

    const auto count = factory.countClasses();
    std::printf ("factory classes=%d\n", static_cast<int> (count));

    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo info {};
        PClassInfo2 info2 {};
        PClassInfoW infoW {};
        // Evaluation stops at the first failed step. A missing factory2 or factory3 therefore
        // makes the class count as unreadable instead of being dereferenced.
        const bool got = factory.getClassInfo (i, &info) == kResultOk
                         && factory2 != nullptr && factory2->getClassInfo2 (i, &info2) == kResultOk
                         && factory3 != nullptr && factory3->getClassInfoUnicode (i, &infoW) == kResultOk;
        check (got, "class " + std::to_string (i) + " readable in all three forms");
        if (! got)
            continue;

        // The category is taken from the second form and serves as the reference for the other
        // two.
        const auto category = text8 (info2.category, PClassInfo::kCategorySize);
        std::printf ("class[%d] cid=%s cardinality=0x%08X category=\"%s\" name=\"%s\" flags=%u "
                     "subcategories=\"%s\" vendor=\"%s\" version=\"%s\" sdk=\"%s\"\n",
                     static_cast<int> (i), hex (info2.cid).c_str(), static_cast<unsigned> (info2.cardinality),
                     category.c_str(), text8 (info2.name, PClassInfo::kNameSize).c_str(),
                     static_cast<unsigned> (info2.classFlags),
                     text8 (info2.subCategories, PClassInfo2::kSubCategoriesSize).c_str(),
                     text8 (info2.vendor, PClassInfo2::kVendorSize).c_str(),
                     text8 (info2.version, PClassInfo2::kVersionSize).c_str(),
                     text8 (info2.sdkVersion, PClassInfo2::kVersionSize).c_str());

        // Id, cardinality, category and name must match across all three forms. Flags,
        // subcategories, vendor and versions exist only in the second and UTF-16 forms, so those
        // two are compared with each other.
        const bool formsAgree =
            sameId (info.cid, info2.cid) && sameId (info.cid, infoW.cid)
            && info.cardinality == info2.cardinality && info.cardinality == infoW.cardinality
            && text8 (info.category, PClassInfo::kCategorySize) == category
            && text8 (infoW.category, PClassInfo::kCategorySize) == category
            && text8 (info.name, PClassInfo::kNameSize) == text8 (info2.name, PClassInfo::kNameSize)
            && utf8 (infoW.name, PClassInfo::kNameSize) == text8 (info2.name, PClassInfo::kNameSize)
            && infoW.classFlags == info2.classFlags
            && text8 (infoW.subCategories, PClassInfo2::kSubCategoriesSize)
                   == text8 (info2.subCategories, PClassInfo2::kSubCategoriesSize)
            && utf8 (infoW.vendor, PClassInfo2::kVendorSize) == text8 (info2.vendor, PClassInfo2::kVendorSize)
            && utf8 (infoW.version, PClassInfo2::kVersionSize) == text8 (info2.version, PClassInfo2::kVersionSize)
            && utf8 (infoW.sdkVersion, PClassInfo2::kVersionSize) == text8 (info2.sdkVersion, PClassInfo2::kVersionSize);
        check (formsAgree, "class " + std::to_string (i) + ": 8-bit, second and UTF-16 records agree");

        // These ids are what run() later creates instances from. If several classes share a
        // category, the last one wins; if none matches, the id stays all zero.
        if (category == kVstAudioEffectClass)
            std::memcpy (componentId, info2.cid, sizeof (TUID));
        else if (category == kVstComponentControllerClass)
            std::memcpy (controllerId, info2.cid, sizeof (TUID));
    }

    // Released in the reverse order of the queries.
    if (factory3 != nullptr)
        factory3->release();
    if (factory2 != nullptr)
        factory2->release();
}

// One audio component together with its IAudioProcessor interface. create sets both up; destroy
// tears both down.
struct Instance
{
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;

    bool create (IPluginFactory& factory, const TUID cid, FUnknown* context)
    {
        void* object = nullptr;
        // The reference from createInstance belongs to the component field.
        if (factory.createInstance (cid, Vst::IComponent_iid, &object) != kResultOk || object == nullptr)
            return false;
        component = static_cast<Vst::IComponent*> (object);
        // If initialize fails, component stays set, so destroy still terminates and releases it.
        if (component->initialize (context) != kResultOk)
            return false;
        // The processor pointer carries its own reference from the query, separate from the
        // component's.
        processor = query<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);
        return processor != nullptr;
    }

    // The processor reference goes before terminate. Clearing both fields makes a second destroy
    // do nothing.
    void destroy()
    {
        if (processor != nullptr)
            processor->release();
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        processor = nullptr;
        component = nullptr;
    }
};

// Prints each audio bus in the given direction and returns its speaker arrangements in bus order.
// run() later hands these vectors to setBusArrangements and to processSine, which lays out the
// buffers from them.
std::vector<Vst::SpeakerArrangement> printBuses (Vst::IComponent& component, Vst::BusDirection direction)
{
    std::vector<Vst::SpeakerArrangement> arrangements;
    const auto count = component.getBusCount (Vst::kAudio, direction);
    for (int32 i = 0; i < count; ++i)
    {
        Vst::BusInfo info {};
        // The result is not checked; the zeroed BusInfo is printed as it is if the call fills
        // nothing.
        component.getBusInfo (Vst::kAudio, direction, i, info);
        std::printf ("bus %s[%d] name=\"%s\" channels=%d type=%s default-active=%d\n",
                     direction == Vst::kInput ? "in" : "out", static_cast<int> (i),
                     utf8 (info.name, 128).c_str(), static_cast<int> (info.channelCount),
                     info.busType == Vst::kMain ? "main" : "aux",
                     (info.flags & Vst::BusInfo::kDefaultActive) != 0 ? 1 : 0);
        // Stays 0, meaning no channels, if the processor cannot be queried.
        Vst::SpeakerArrangement arrangement = 0;
        // Each bus queries the processor again and releases it right after use.
        auto* processor = query<Vst::IAudioProcessor> (&component, Vst::IAudioProcessor_iid);
        if (processor != nullptr)
        {
            processor->getBusArrangement (direction, i, arrangement);
            processor->release();
        }
        arrangements.push_back (arrangement);
    }
    return arrangements;
}

// Lists every program of the controller's program lists, as a validator's program scan and a
// host's preset menu read them: each list and each program must answer with a name.
void printPrograms (Vst::IEditController& controller)
{
    auto* units = query<Vst::IUnitInfo> (&controller, Vst::IUnitInfo_iid);
    check (units != nullptr, "controller offers IUnitInfo");
    if (units == nullptr)
        return;

    const auto lists = units->getProgramListCount();
    std::printf ("program-lists count=%d\n", static_cast<int> (lists));
    // Starts false when there are no lists, so a controller without program lists fails the check.
    bool allNamed = lists > 0;
    for (int32 l = 0; l < lists; ++l)
    {
        Vst::ProgramListInfo list {};
        // A list with a negative id counts as unreadable, and its programs are skipped.
        const bool gotList = units->getProgramListInfo (l, list) == kResultTrue && list.id >= 0;
        allNamed = allNamed && gotList && list.name[0] != 0;
        for (int32 p = 0; gotList && p < list.programCount; ++p)
        {
            Vst::String128 name {};
            const bool gotName = units->getProgramName (list.id, p, name) == kResultTrue;
            allNamed = allNamed && gotName && name[0] != 0;
            // The program line is printed even when its name is missing, so the output shows which
            // one failed.
            std::printf ("program[%d] list=\"%s\" name=\"%s\"\n", static_cast<int> (p),
                         utf8 (list.name, 128).c_str(), utf8 (name, 128).c_str());
        }
    }
    check (allNamed, "every program list and every program in it has a name");
    units->release();
}

// Runs a few blocks of a 997 Hz sine at -6 dBFS through the processor (optionally with one
// parameter change) and returns the output peak, or a negative value on failure.
double processSine (Instance& instance, const std::vector<Vst::SpeakerArrangement>& inArr,
                    const std::vector<Vst::SpeakerArrangement>& outArr, Vst::IParameterChanges* changes)
{
    constexpr int32 blockSize = 256;
    constexpr double sampleRate = 48000.0;

    // Each speaker is one bit of the arrangement, and x &= x - 1 clears the lowest set bit. Stereo
    // (0b11) thus gives 2 channels.
    auto channelsOf = [] (Vst::SpeakerArrangement arrangement)
    {
        int32 n = 0;
        for (; arrangement != 0; arrangement &= arrangement - 1)
            ++n;
        return n;
    };

    // Indexed by bus, then channel, then sample. The pointer vectors must live as long as the
    // AudioBusBuffers, which point into them.
    std::vector<std::vector<std::vector<float>>> inData (inArr.size()), outData (outArr.size());
    std::vector<std::vector<float*>> inPtrs (inArr.size()), outPtrs (outArr.size());
    std::vector<Vst::AudioBusBuffers> inBuses (inArr.size()), outBuses (outArr.size());

    // A generic lambda, so one body lays out both the input and the output side.
    auto prepare = [&] (auto& data, auto& ptrs, auto& buses, const auto& arrangements)
    {
        for (size_t b = 0; b < arrangements.size(); ++b)
        {
            const auto channels = static_cast<size_t> (channelsOf (arrangements[b]));
            data[b].assign (channels, std::vector<float> (blockSize, 0.0f));
            // The pointers are taken after assign has sized every channel, so no later
            // reallocation moves the samples they point to.
            for (auto& channel : data[b])
                ptrs[b].push_back (channel.data());
            buses[b].numChannels = static_cast<int32> (channels);
            buses[b].silenceFlags = 0;
            buses[b].channelBuffers32 = ptrs[b].data();
        }
    };
    prepare (inData, inPtrs, inBuses, inArr);
    prepare (outData, outPtrs, outBuses, outArr);

    // The transport runs at 120 BPM, and projectTimeSamples follows each block.
    Vst::ProcessContext context {};
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
    context.sampleRate = sampleRate;
    context.tempo = 120.0;

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = static_cast<int32> (inBuses.size());
    data.numOutputs = static_cast<int32> (outBuses.size());
    data.inputs = inBuses.data();
    data.outputs = outBuses.data();
    data.processContext = &context;

    double peak = 0.0;
    int64 sample = 0;
    // 64 blocks of 256 samples are 16384 samples, about 0.34 s at 48 kHz.
    for (int block = 0; block < 64; ++block)
    {
        // Every input channel gets the same sine with amplitude 0.5 (about -6 dBFS). Using sample
        // + i keeps the phase continuous across block boundaries.
        for (auto& bus : inData)
            for (auto& channel : bus)
                for (int32 i = 0; i < blockSize; ++i)
                    channel[static_cast<size_t> (i)] = static_cast<float> (
                        0.5 * std::sin (2.0 * 3.14159265358979 * 997.0 * static_cast<double> (sample + i) / sampleRate));
        context.projectTimeSamples = sample;
        // The parameter change goes with the first block only; later blocks carry no input
        // changes.
        data.inputParameterChanges = block == 0 ? changes : nullptr;

        if (instance.processor->process (data) != kResultOk)
            return -1.0;

        for (auto& bus : outData)
            for (auto& channel : bus)
                for (float v : channel)
                {
                    // A non-finite output sample aborts with -1, just like a failed process call.
                    // A silent output returns 0, and the peak > 0 check in run() fails on that
                    // too.
                    if (! std::isfinite (v))
                        return -1.0;
                    peak = std::max (peak, static_cast<double> (std::fabs (v)));
                }
        sample += blockSize;
    }
    return peak;
}

// Runs the start-up calls in their VST3 order: arrangements, bus activation, sample-size check,
// setupProcessing, setActive, setProcessing. The setup's 256-sample block size and 48 kHz rate
// match what processSine uses.
bool startProcessing (Instance& instance, std::vector<Vst::SpeakerArrangement> inArr,
                      std::vector<Vst::SpeakerArrangement> outArr)
{
    auto& component = *instance.component;
    auto& processor = *instance.processor;
    // The plug-in must accept the arrangements it reported itself. The results of activateBus are
    // not checked.
    bool ok = processor.setBusArrangements (inArr.data(), static_cast<int32> (inArr.size()),
                                            outArr.data(), static_cast<int32> (outArr.size()))
              == kResultTrue;
    for (size_t i = 0; i < inArr.size(); ++i)
        component.activateBus (Vst::kAudio, Vst::kInput, static_cast<int32> (i), true);
    for (size_t i = 0; i < outArr.size(); ++i)
        component.activateBus (Vst::kAudio, Vst::kOutput, static_cast<int32> (i), true);

    // The fields are, in order, process mode, sample size, maximum block size and sample rate.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 256, 48000.0 };
    ok = ok && processor.canProcessSampleSize (Vst::kSample32) == kResultTrue;
    ok = ok && processor.setupProcessing (setup) == kResultOk;
    ok = ok && component.setActive (true) == kResultOk;
    // Hosts may get kNotImplemented here; only a hard failure counts.
    const auto processing = processor.setProcessing (true);
    return ok && (processing == kResultOk || processing == kResultTrue || processing == kNotImplemented);
}

// Undoes startProcessing in reverse order: processing first, then activation.
void stopProcessing (Instance& instance)
{
    instance.processor->setProcessing (false);
    instance.component->setActive (false);
}

// Answers an empty vector when getState fails; run() counts an empty state as a failure.
std::vector<char> saveState (Vst::IComponent& component)
{
    MemoryStream stream;
    if (component.getState (&stream) != kResultOk)
        return {};
    return stream.bytes;
}

// Returns the byte offset of the first occurrence of magic, or npos if it is absent; run() prints
// npos as -1.
size_t findMagic (const std::vector<char>& bytes, const char* magic)
{
    const auto length = std::strlen (magic);
    const auto found = std::search (bytes.begin(), bytes.end(), magic, magic + length);
    return found == bytes.end() ? std::string::npos : static_cast<size_t> (found - bytes.begin());
}

// The x86 instruction sets that the CPU reports through CPUID.
void printCpu()
{
    // Reads CPUID leaf 1: EDX bits 25 and 26 are SSE and SSE2, and ECX bits 0, 9, 19, 20 and 28
    // are SSE3, SSSE3, SSE4.1, SSE4.2 and AVX. Leaf 7's EBX bits 5 and 16 give AVX2 and AVX-512F.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    unsigned leaf7ebx = 0;
    __get_cpuid (1, &eax, &ebx, &ecx, &edx);
    // Leaf 7 is read only when the CPU reports at least that many leaves. Otherwise AVX2 and
    // AVX-512F print as 0.
    if (__get_cpuid_max (0, nullptr) >= 7)
    {
        unsigned a = 0, c = 0, d = 0;
        __cpuid_count (7, 0, a, leaf7ebx, c, d);
    }
    auto bit = [] (unsigned word, int n) { return (word >> n) & 1u; };
    std::printf ("cpu sse=%u sse2=%u sse3=%u ssse3=%u sse4.1=%u sse4.2=%u avx=%u avx2=%u avx512f=%u\n",
                 bit (edx, 25), bit (edx, 26), bit (ecx, 0), bit (ecx, 9), bit (ecx, 19), bit (ecx, 20),
                 bit (ecx, 28), bit (leaf7ebx, 5), bit (leaf7ebx, 16));
}

using FactoryFunction = IPluginFactory* (PLUGIN_API*) ();
using EntryFunction = bool (*) ();

// Answers nullptr when the module does not export the name.
template <class Function>
Function symbol (HMODULE module, const char* name)
{
    // GetProcAddress returns a generic function pointer; the type comes from the VST3 ABI.
    return reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (module, name)));
}

/** The module this host loads for the path: the path itself when it names a file; for a
    bundle folder "X.vst3", the file X.vst3 in the bundle's folder of this host's architecture. */
std::wstring moduleFile (const wchar_t* path)
{
    // When the path is missing or is a plain file, it is returned unchanged, so a missing path
    // fails later at LoadLibraryW.
    const auto attributes = GetFileAttributesW (path);

    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return path;

    std::wstring bundle (path);

    // Trailing separators are stripped first, so "X.vst3\" still yields the name X.vst3.
    while (! bundle.empty() && (bundle.back() == L'\\' || bundle.back() == L'/'))
        bundle.pop_back();

    const auto separator = bundle.find_last_of (L"\\/");
    const auto name = separator == std::wstring::npos ? bundle : bundle.substr (separator + 1);
#if defined (_WIN64)
    const wchar_t* architecture = L"x86_64-win";
#else
    const wchar_t* architecture = L"x86-win";
#endif
    // For example, C:\p\Q.vst3 becomes C:\p\Q.vst3\Contents\x86_64-win\Q.vst3 on 64-bit Windows.
    return bundle + L"\\Contents\\" + architecture + L"\\" + name;
}

// runOnModule ignores the value returned here; the exit code comes only from the check counts.
// Each early return follows a failed check, and leaves the module loaded without calling ExitDll.
int run (const wchar_t* path)
{
    printCpu();
    const auto modulePath = moduleFile (path);
    std::printf ("module %ls\n", modulePath.c_str());

    HMODULE module = LoadLibraryW (modulePath.c_str());
    check (module != nullptr, "LoadLibrary of the module");
    if (module == nullptr)
        return 1;

    auto initDll = symbol<EntryFunction> (module, "InitDll");
    auto exitDll = symbol<EntryFunction> (module, "ExitDll");
    auto getFactory = symbol<FactoryFunction> (module, "GetPluginFactory");
    check (initDll != nullptr && exitDll != nullptr && getFactory != nullptr,
           "InitDll, ExitDll and GetPluginFactory are exported");
    if (initDll == nullptr || exitDll == nullptr || getFactory == nullptr)
        return 1;

    // InitDll must run before the factory is requested.
    check (initDll(), "InitDll returns true");

    IPluginFactory* factory = getFactory();
    check (factory != nullptr, "GetPluginFactory returns a factory");
    if (factory == nullptr)
        return 1;

    printFactory (*factory);
    TUID componentId {}, controllerId {};
    // Fills in the component and controller ids that the instances below are created from.
    printClasses (*factory, componentId, controllerId);

    HostApplication host;
    ComponentHandler handler;
    Instance first;
    check (first.create (*factory, componentId, &host), "audio component created and initialised");

    Vst::IEditController* controller = nullptr;
    if (first.component != nullptr)
    {
        TUID askedController {};
        // The controller is created from the id the component names. The check also makes sure
        // that id matches the factory's controller class.
        check (first.component->getControllerClassId (askedController) == kResultTrue
                   && sameId (askedController, controllerId),
               "component names the factory's controller class");
        void* object = nullptr;
        if (factory->createInstance (askedController, Vst::IEditController_iid, &object) == kResultOk)
            controller = static_cast<Vst::IEditController*> (object);
    }
    // Thanks to the &&, initialize is called only when the controller was created.
    check (controller != nullptr && controller->initialize (&host) == kResultOk, "edit controller created and initialised");
    if (controller == nullptr || first.processor == nullptr)
        return 1;
    // The handler is set before the two sides are connected and before any state reaches the
    // controller.
    controller->setComponentHandler (&handler);

    // Each connection point's connect is given the other side, so messages can flow both ways.
    auto* componentPoint = query<Vst::IConnectionPoint> (first.component, Vst::IConnectionPoint_iid);
    auto* controllerPoint = query<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
    check (componentPoint != nullptr && controllerPoint != nullptr
               && componentPoint->connect (controllerPoint) == kResultTrue
               && controllerPoint->connect (componentPoint) == kResultTrue,
           "component and controller connected");

    // These arrangements, in bus order, are reused for the buses set in startProcessing and for
    // the buffers in processSine.
    const auto inArr = printBuses (*first.component, Vst::kInput);
    const auto outArr = printBuses (*first.component, Vst::kOutput);
    printPrograms (*controller);

    // Parameters, as the controller lists them.
    const auto paramCount = controller->getParameterCount();
    std::printf ("parameters count=%d\n", static_cast<int> (paramCount));
    Vst::ParamID changedId = 0;
    bool haveChangeable = false;
    // Picks the first parameter that is automatable, is not the bypass and is continuous
    // (stepCount 0). If none qualifies, changedId stays 0 and no queue is sent.
    for (int32 i = 0; i < paramCount; ++i)
    {
        Vst::ParameterInfo info {};
        controller->getParameterInfo (i, info);
        std::printf ("param[%d] id=%u title=\"%s\" steps=%d default=%.6f flags=0x%X\n", static_cast<int> (i),
                     static_cast<unsigned> (info.id), utf8 (info.title, 128).c_str(),
                     static_cast<int> (info.stepCount), info.defaultNormalizedValue,
                     static_cast<unsigned> (info.flags));
        const bool bypass = (info.flags & Vst::ParameterInfo::kIsBypass) != 0;
        if (! haveChangeable && ! bypass && (info.flags & Vst::ParameterInfo::kCanAutomate) != 0
            && info.stepCount == 0)
        {
            changedId = info.id;
            haveChangeable = true;
        }
    }
    check (paramCount > 0, "controller lists parameters");

    // The controller gets the component's state, as a host does after loading.
    {
        MemoryStream stream;
        const bool saved = first.component->getState (&stream) == kResultOk;
        // Without the rewind the controller would start reading at the end of the stream and find
        // nothing.
        stream.rewind();
        // JUCE's controller reads the values from the connected processor and answers with
        // the SDK base class's kNotImplemented; only an outright refusal counts as failure.
        const auto taken = controller->setComponentState (&stream);
        check (saved && (taken == kResultOk || taken == kNotImplemented), "controller takes the component state");
    }

    // Saved before any audio runs, so it can later be compared with the state after the parameter
    // change.
    const auto defaultState = saveState (*first.component);
    check (! defaultState.empty(), "component state saved (" + std::to_string (defaultState.size()) + " bytes)");
    const auto magic = findMagic (defaultState, "VC2!");
    std::printf ("state bytes=%zu binary-xml-at=%lld\n", defaultState.size(),
                 magic == std::string::npos ? -1LL : static_cast<long long> (magic));

    // Audio, with one automatable parameter moved to 0.25 in the first block.
    ParamQueue queue (changedId, 0.25);
    // Holds a pointer to the stack queue above, which stays alive until processSine returns.
    ParamChanges changes;
    if (haveChangeable)
        changes.queues.push_back (&queue);
    // Uses the arrangements that printBuses read from the component itself.
    check (startProcessing (first, inArr, outArr), "bus arrangements, setup, activation and processing start");
    const double peak = processSine (first, inArr, outArr, &changes);
    // The input peak is printed as a fixed text because processSine always feeds amplitude 0.5.
    std::printf ("audio blocks=64 size=256 rate=48000 input-peak=0.500000 output-peak=%.6f\n", peak);
    check (peak > 0.0, "audio processed: output finite and not silent");
    // Processing stops before the state is saved, so the state is read from an idle component.
    stopProcessing (first);

    // State round trip into a second instance.
    const auto changedState = saveState (*first.component);
    // The check fails outright when no changeable parameter was found.
    check (haveChangeable && changedState != defaultState,
           "state after the parameter change differs from the default state (param id "
               + std::to_string (changedId) + ")");
    Instance second;
    // The second instance is never connected to the controller and never processes audio; it only
    // takes and gives back state.
    bool restored = second.create (*factory, componentId, &host);
    if (restored)
    {
        MemoryStream stream;
        // A fresh stream starts with its cursor at 0, so setState reads from the first byte with
        // no rewind needed.
        stream.bytes = changedState;
        restored = second.component->setState (&stream) == kResultOk;
    }
    check (restored, "second instance accepts the saved state");
    // Compares the re-saved state byte for byte with the state the second instance was given.
    check (restored && saveState (*second.component) == changedState, "second instance gives back identical state");

    // The controller follows the component state (as after a project load).
    {
        const auto before = controller->getParamNormalized (changedId);
        MemoryStream stream;
        stream.bytes = changedState;
        controller->setComponentState (&stream);
        const auto after = controller->getParamNormalized (changedId);
        std::printf ("param id=%u controller-before=%.6f controller-after-state=%.6f sent=0.250000\n",
                     static_cast<unsigned> (changedId), before, after);
        // The check asks only that the value moved closer to 0.25, not that it equals it.
        check (haveChangeable && std::fabs (after - 0.25) < std::fabs (before - 0.25),
               "controller shows the changed parameter after taking the state");
    }

    // Teardown runs in reverse order of creation: the second instance, then the connection points,
    // then the handler, the controller, the first instance and the factory. ExitDll and
    // FreeLibrary come last.
    second.destroy();

    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    componentPoint->release();
    controllerPoint->release();
    controller->setComponentHandler (nullptr);
    controller->terminate();
    controller->release();
    first.destroy();
    factory->release();

    check (exitDll(), "ExitDll returns true");
    check (FreeLibrary (module) != 0, "module unloaded");
    return 0;
}
} // namespace

// The module path is the single command-line argument.
int wmain (int argc, wchar_t** argv)
{
    return hostchecks::runOnModule (argc, argv, "vst3_host", run);
}
