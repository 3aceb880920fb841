// The editor of the built bundle in JUCE's VST3 host, given real mouse and key events by the X
// server (its XTEST extension), as a user's hand gives them: a click and then Return leaves
// "bypass" alone, and a drag or the wheel on the tempo box reaches the host as begin-edit, the
// edits and end-edit.

#include "HostNotifications.h"
#include "HostWindow.h"
#include "HostedBundle.h"
#include "MessageLoop.h"
#include "screen/Focus.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace
{
/** Mouse and keys through the X server's XTEST extension, loaded at run time. */
class XInput
{
public:
    XInput()
    {
        x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        xtst = dlopen ("libXtst.so.6", RTLD_NOW);

        if (x11 == nullptr || xtst == nullptr)
            return;

        openDisplay = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XCloseDisplay"));
        sync = reinterpret_cast<int (*) (void*, int)> (dlsym (x11, "XSync"));
        keysymToKeycode = reinterpret_cast<unsigned char (*) (void*, unsigned long)> (dlsym (x11, "XKeysymToKeycode"));
        fakeMotion = reinterpret_cast<int (*) (void*, int, int, int, unsigned long)> (dlsym (xtst, "XTestFakeMotionEvent"));
        fakeButton = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (dlsym (xtst, "XTestFakeButtonEvent"));
        fakeKey = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (dlsym (xtst, "XTestFakeKeyEvent"));

        if (openDisplay != nullptr && closeDisplay != nullptr && sync != nullptr && keysymToKeycode != nullptr
            && fakeMotion != nullptr && fakeButton != nullptr && fakeKey != nullptr)
            display = openDisplay (nullptr);
    }

    ~XInput()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    bool isAvailable() const { return display != nullptr; }

    void moveTo (juce::Point<int> screenPosition)
    {
        fakeMotion (display, -1, screenPosition.x, screenPosition.y, 0);
        settle();
    }

    void button (unsigned int number, bool down)
    {
        fakeButton (display, number, down ? 1 : 0, 0);
        settle();
    }

    void click (juce::Point<int> screenPosition)
    {
        moveTo (screenPosition);
        button (1, true);
        button (1, false);
    }

    void drag (juce::Point<int> from, int rise)
    {
        moveTo (from);
        button (1, true);

        for (int moved = 1; moved <= std::abs (rise); ++moved)
            moveTo (from.translated (0, rise > 0 ? -moved : moved));

        button (1, false);
    }

    void key (unsigned long keysym)
    {
        const auto code = keysymToKeycode (display, keysym);
        fakeKey (display, code, 1, 0);
        fakeKey (display, code, 0, 0);
        settle();
    }

    static constexpr unsigned long returnKeysym = 0xff0d, spaceKeysym = 0x20, backSpaceKeysym = 0xff08,
                                   endKeysym = 0xff57;
    static constexpr unsigned int wheelUp = 4, wheelDown = 5;

private:
    /** Sends the events and lets the plug-in's window, served by the host's run loop, take them. */
    void settle()
    {
        sync (display, 0);
        runMessageLoopFor (15);
    }

    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    void* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (void*) = nullptr;
    int (*sync) (void*, int) = nullptr;
    unsigned char (*keysymToKeycode) (void*, unsigned long) = nullptr;
    int (*fakeMotion) (void*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton) (void*, unsigned int, int, unsigned long) = nullptr;
    int (*fakeKey) (void*, unsigned int, int, unsigned long) = nullptr;
};

/** The plug-in's own "Bypass": the first parameter of that name (the wrapper adds its own after
    the plug-in's). */
juce::AudioProcessorParameter* pluginBypass (juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == "Bypass")
            return parameter;

    return nullptr;
}

/** The bundle loaded with the advanced face, its editor open in a host window. */
class HostedFaceInput : public testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        instance = loadBundle (48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        ASSERT_TRUE (input.isAvailable()) << "no X server with XTEST";

        bypass = pluginBypass (*instance);
        bpm = parameterNamed (*instance, "Bpm");
        ASSERT_NE (bypass, nullptr);
        ASSERT_NE (bpm, nullptr);
        parameterNamed (*instance, "simpleInterface")->setValueNotifyingHost (0.0f);
    }

    void open()
    {
        runMessageLoopFor (50);
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<HostWindow> (*editor);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editor->getWidth() == 650; }));
        ASSERT_TRUE (focusWindow (*window)); // keys go to the focused window
        runMessageLoopFor (300); // shown and painted, parameters delivered
    }

    void TearDown() override
    {
        window.reset();
        editor.reset();
        runMessageLoopFor (20);
        instance.reset();
    }

    /** A point of the plug-in's face on the screen. */
    juce::Point<int> onScreen (int x, int y) const { return editor->localPointToGlobal (juce::Point<int> (x, y)); }

    XInput input;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* bypass = nullptr;
    juce::AudioProcessorParameter* bpm = nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
};

const juce::Point<int> histogramCentre (325, 213), powerButton (630, 22), tempoBox (573, 423);
} // namespace

TEST_F (HostedFaceInput, AClickAndThenReturnLeaveBypassAlone)
{
    open();

    HostNotifications heard (*instance);

    for (const auto place : { histogramCentre, tempoBox })
    {
        input.click (onScreen (place.x, place.y));
        input.key (XInput::returnKeysym);
        input.key (XInput::spaceKeysym);
    }

    EXPECT_EQ (bypass->getValue(), 0.0f);
    EXPECT_EQ (heard.count (*bypass), 0);

    // The power button's own click switches bypass on; Return after it switches nothing back.
    input.click (onScreen (powerButton.x, powerButton.y));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return bypass->getValue() == 1.0f; }, 2000)) << "the click did not reach the plug-in";
    input.key (XInput::returnKeysym);
    input.key (XInput::returnKeysym);
    runMessageLoopFor (100);
    EXPECT_EQ (bypass->getValue(), 1.0f);
    EXPECT_EQ (heard.count (*bypass), 1);
}

TEST_F (HostedFaceInput, TheTempoBoxTakesADragAndTheWheelAsEditsTheHostSees)
{
    parameterNamed (*instance, "Set Bpm Manually")->setValueNotifyingHost (1.0f);
    open();

    HostNotifications heard (*instance);
    const auto box = onScreen (tempoBox.x, tempoBox.y);
    const auto normalised = [] (float tempo) { return (tempo - 1.0f) / 249.0f; };

    // Up 20 pixels: 130 bpm, as one begin-edit ... end-edit.
    input.drag (box, 20);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return std::abs (bpm->getValue() - normalised (130.0f)) < 1.0e-6f; }, 2000))
        << bpm->getValue() * 249.0f + 1.0f;
    runMessageLoopFor (100);

    auto sequence = heard.sequenceOf (*bpm);
    ASSERT_GE (sequence.size(), 3u) << sequence;
    EXPECT_EQ (sequence.front(), '(') << sequence;
    EXPECT_EQ (sequence.back(), ')') << sequence;
    EXPECT_EQ (std::count (sequence.begin(), sequence.end(), '('), 1) << sequence;
    EXPECT_EQ (std::count (sequence.begin(), sequence.end(), ')'), 1) << sequence;

    // Two notches up, one down.
    heard.clear();
    input.moveTo (box);
    input.button (XInput::wheelUp, true);
    input.button (XInput::wheelUp, false);
    input.button (XInput::wheelUp, true);
    input.button (XInput::wheelUp, false);
    input.button (XInput::wheelDown, true);
    input.button (XInput::wheelDown, false);
    runMessageLoopFor (100);

    EXPECT_NEAR (bpm->getValue(), normalised (131.0f), 1.0e-6f);
    sequence = heard.sequenceOf (*bpm);
    EXPECT_EQ (std::count (sequence.begin(), sequence.end(), '('), 3) << sequence;
    EXPECT_EQ (std::count (sequence.begin(), sequence.end(), ')'), 3) << sequence;

    // Typed where the keyboard reaches the box, as here: committed by Return, one edit.
    heard.clear();
    input.click (box);
    input.key (XInput::endKeysym);

    for (int i = 0; i < 3; ++i)
        input.key (XInput::backSpaceKeysym);

    input.key ('9');
    input.key ('5');
    input.key (XInput::returnKeysym);
    runMessageLoopFor (100);
    EXPECT_NEAR (bpm->getValue(), normalised (95.0f), 1.0e-6f);
    EXPECT_EQ (heard.sequenceOf (*bpm), "(v)");

    EXPECT_EQ (bypass->getValue(), 0.0f);
}
