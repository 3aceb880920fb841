// The editor in a window on the screen, driven through its window as the windowing system drives
// it: a click anywhere and then Return or space switches nothing (no switch or knob takes the
// keyboard focus), and the tempo box takes a drag and the mouse wheel as well as typing.

#include "EditorHelpers.h"
#include "Focus.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/** The plug-in's editor in a window of its own at (40, 40), as a host opens it. */
struct EditorOnScreen
{
    // The editor is placed at (40, 40) as a window of its own, raised, and given 300 ms of message
    // loop to be mapped and painted. Only then does focusWindow try for the system focus. Its
    // result is kept in `focused`, and each test asserts it before sending any input.
    explicit EditorOnScreen (OrvCompressorAudioProcessor& processor) : editor (processor)
    {
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (true);
        runMessageLoopFor (300);
        focused = focusWindow (*editor);
    }

    // Every input helper below goes through this peer, so it needs the editor on the desktop,
    // which the constructor has done.
    juce::ComponentPeer& peer() const
    {
        auto* p = editor->getPeer();
        jassert (p != nullptr);
        return *p;
    }

    /** The mouse at a point of the editor, its left button held or not. */
    void mouse (juce::Point<int> position, bool held)
    {
        // The peer tells a press from a release by comparing these modifiers with the last
        // event's. No buttons to a held left button is a mouse-down, and held to none is a
        // mouse-up.
        const auto mods = held ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::Time::currentTimeMillis());
        // Pending messages are dispatched after each event, so asynchronous callbacks from one
        // event land before the next event arrives.
        dispatchPendingMessages();
    }

    // An unheld event at the point comes first, so the component under it sees the mouse enter
    // before the press. The 50 ms afterwards let focus changes settle.
    void click (juce::Point<int> position)
    {
        mouse (position, false);
        mouse (position, true);
        mouse (position, false);
        runMessageLoopFor (50);
    }

    // `rise` counts pixels upwards, moved one pixel per event. For example, rise 20 from y moves
    // through y-1 … y-20 and releases at y-20, while rise -3 moves through y+1 … y+3.
    void drag (juce::Point<int> from, int rise)
    {
        mouse (from, false);
        mouse (from, true);

        for (int moved = 1; moved <= std::abs (rise); ++moved)
            mouse (from.translated (0, rise > 0 ? -moved : moved), true);

        mouse (from.translated (0, -rise), false);
        runMessageLoopFor (50);
    }

    void wheel (juce::Point<int> position, float deltaY)
    {
        // The details are value-initialised, so only deltaY is non-zero; deltaX, the reversed,
        // smooth and inertial flags all stay zero or false.
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
                                 juce::Time::currentTimeMillis(), details);
        runMessageLoopFor (50);
    }

    void key (const juce::KeyPress& keyPress)
    {
        // The peer hands the key to whichever component has the keyboard focus, so a key press
        // here only tests what a click left focused.
        peer().handleKeyPress (keyPress);
        runMessageLoopFor (30);
    }

    OpenEditor editor;
    bool focused = false;
};

const juce::KeyPress returnKey (juce::KeyPress::returnKey), spaceKey (juce::KeyPress::spaceKey);

struct Place
{
    const char* name;
    juce::Point<int> point;
};
} // namespace

// For each face and both tempo modes, each place is clicked and then Return, space, Return are
// pressed. The bypass value and the host notifications must show no change.
TEST (KeysOnScreen, AClickAnywhereAndThenReturnOrSpaceSwitchNothing)
{
    const struct
    {
        const char* face;
        bool simple;
        std::vector<Place> places;
    } faces[] = {
        { "advanced", false,
          { { "histogram", { 325, 213 } }, { "input meter", { 27, 200 } }, { "output meter", { 620, 150 } },
            { "header", { 450, 25 } }, { "tempo box", { 573, 423 } }, { "note values", { 573, 383 } },
            { "ratio knob", { 199, 409 } }, { "Sidechain", { 325, 529 } }, { "power button", { 630, 22 } } } },
        { "simple", true,
          { { "knob", { 150, 150 } }, { "reduction bar", { 273, 150 } }, { "background", { 30, 150 } },
            { "power button", { 286, 18 } } } },
    };

    for (const auto& face : faces)
    {
        for (const bool typedTempo : { false, true })
        {
            ProcessorHarness h;
            h.set ("simpleInterface", face.simple ? 1.0f : 0.0f);
            h.set ("setManualBPM", typedTempo ? 1.0f : 0.0f);
            EditorOnScreen window (h.processor);
            ASSERT_TRUE (window.focused);
            // The widths confirm which face is up, since the click points are editor pixels laid
            // out for that face.
            ASSERT_EQ (window.editor->getWidth(), face.simple ? 300 : 650);

            for (const auto& place : face.places)
            {
                SCOPED_TRACE (juce::String (face.face) + (typedTempo ? ", typed tempo, " : ", ") + place.name);
                window.click (place.point);
                const auto bypass = h.get ("bypass");

                // The notifications are made after the click and after bypass is read, so only the
                // key presses are counted, not whatever the click itself wrote.
                HostNotifications notifications (h.processor);

                for (const auto& keyPress : { returnKey, spaceKey, returnKey })
                    window.key (keyPress);

                EXPECT_EQ (h.get ("bypass"), bypass);
                EXPECT_TRUE (notifications.counts.empty()) << notifications.counts.size() << " parameters switched";

                // No switch, knob or menu holds the focus.
                if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
                {
                    EXPECT_EQ (dynamic_cast<juce::Button*> (focused), nullptr);
                    EXPECT_EQ (dynamic_cast<juce::Slider*> (focused), nullptr);
                    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (focused), nullptr);
                }
            }
        }
    }
}

TEST (TempoBoxOnScreen, TakesADragTheWheelAndTyping)
{
    ProcessorHarness h;
    h.useAdvancedInterface();
    h.set ("setManualBPM", 1.0f);
    EditorOnScreen window (h.processor);
    ASSERT_TRUE (window.focused);
    ASSERT_EQ (window.editor->getWidth(), 650);

    // The box is found inside the SyncGroup and its centre is turned into editor coordinates, the
    // space the peer's events use.
    auto* group = findComponent<Gui::SyncGroup> (*window.editor);
    ASSERT_NE (group, nullptr);
    auto& box = group->bpmEditor;
    const auto centre = window.editor->getLocalPoint (&box, box.getLocalBounds().getCentre());
    const auto& bpm = h.parameter ("bpm");

    // A drag up of 20 pixels: ten bpm more, one gesture.
    HostNotifications notifications (h.processor);
    window.drag (centre, 20);
    // A 20-pixel rise gives 130, ten bpm above 120. A single '(' at the front and ')' at the end
    // means the whole drag was one gesture.
    EXPECT_EQ (h.get ("bpm"), 130.0f);
    EXPECT_EQ (box.getText(), "130");
    auto sequence = notifications.sequenceOf (bpm);
    ASSERT_GE (sequence.size(), 3u);
    EXPECT_EQ (sequence.front(), '(');
    EXPECT_EQ (sequence.back(), ')');
    EXPECT_EQ (std::count (sequence.begin(), sequence.end(), '('), 1);

    // Two notches down.
    notifications.clear();
    // Each notch lowers the tempo by one, so 130 → 129 → 128. Each notch is its own gesture,
    // "(v)".
    window.wheel (centre, -50.0f / 256.0f);
    window.wheel (centre, -50.0f / 256.0f);
    EXPECT_EQ (h.get ("bpm"), 128.0f);
    EXPECT_EQ (notifications.sequenceOf (bpm), "(v)(v)");

    // A click in the box and the keys: typed, then committed by Return.
    notifications.clear();
    window.click (centre);
    ASSERT_TRUE (box.hasKeyboardFocus (false));

    // Three backspaces, one per character of "128". The tempo stays 128 while typing, until Return
    // commits 95.
    for (int i = 0; i < 3; ++i)
        window.key (juce::KeyPress (juce::KeyPress::backspaceKey));

    window.key (juce::KeyPress ('9', {}, '9'));
    window.key (juce::KeyPress ('5', {}, '5'));
    EXPECT_EQ (h.get ("bpm"), 128.0f);
    window.key (returnKey);
    EXPECT_EQ (h.get ("bpm"), 95.0f);
    EXPECT_EQ (notifications.sequenceOf (bpm), "(v)");
    EXPECT_EQ (h.get ("bypass"), 0.0f);

    // One block is processed so the engine reads the committed parameter.
    h.process (480, constant (0.0f));
    EXPECT_EQ (h.processor.compressor.currentBpm.load(), 95.0f);
}
