// The editor in a real window that stops being seen: hidden, or unmapped behind JUCE's back as
// a window manager does to a minimised window, or inside a window that is unmapped as a host
// hides its plug-in window while the view stays attached. Unseen, it paints nothing, its peak
// timers stop and its histogram stands still, but it keeps reading the meter feed; shown again,
// it picks up at once with the current level.

#include "EditorHelpers.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
/** Transparent, over the whole editor: painted whenever any part of the editor is painted. */
struct PaintCounter : juce::Component
{
    PaintCounter() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

/** A host's window that a plug-in's view is put into: a plain mapped X window at (40, 40). */
struct HostXWindow
{
    HostXWindow() : window (XWindows::createWindow ({ 40, 40, 700, 600 })) {}
    ~HostXWindow() { XWindows::destroyWindow (window); }

    const unsigned long window;
};

/** A tone at a level in dB, 48 kHz. */
std::function<float (int, int)> toneAt (float levelDb)
{
    const auto amplitude = juce::Decibels::decibelsToGain (levelDb);
    return [amplitude] (int, int sample) { return amplitude * (float) std::sin (sample * 0.13); };
}
} // namespace

TEST (UnseenEditorOnScreen, PaintsNothingAndStopsItsTimersThenPicksUpAtOnce)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::Component& editor, HostXWindow& host)> putOnScreen, hide, show;
    };

    const auto onDesktop = [] (juce::Component& editor, HostXWindow&)
    {
        editor.setTopLeftPosition (40, 40);
        editor.addToDesktop (0);
        editor.setVisible (true);
    };

    const Case cases[] = {
        { "the editor hidden", onDesktop,
          [] (juce::Component& editor, HostXWindow&) { editor.setVisible (false); },
          [] (juce::Component& editor, HostXWindow&) { editor.setVisible (true); } },
        { "its window unmapped (as a window manager minimises it)", onDesktop,
          [] (juce::Component& editor, HostXWindow&) { XWindows::unmapWindow (XWindows::windowOf (editor)); },
          [] (juce::Component& editor, HostXWindow&) { XWindows::mapWindow (XWindows::windowOf (editor)); } },
        { "inside a window that is unmapped (as a host hides its plug-in window)",
          [] (juce::Component& editor, HostXWindow& host)
          {
              editor.setTopLeftPosition (0, 0);
              editor.addToDesktop (0, (void*) (juce::pointer_sized_uint) host.window);
              editor.setVisible (true);
          },
          [] (juce::Component&, HostXWindow& host) { XWindows::unmapWindow (host.window); },
          [] (juce::Component&, HostXWindow& host) { XWindows::mapWindow (host.window); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ProcessorHarness h;
        h.useAdvancedInterface();
        HostXWindow host;
        OpenEditor editor (h.processor);
        auto* panel = visiblePanel<Gui::AdvancedGUI> (*editor);
        ASSERT_NE (panel, nullptr);

        PaintCounter counter;
        counter.setBounds (editor->getLocalBounds());
        editor->addAndMakeVisible (counter);
        c.putOnScreen (*editor, host);

        // Audio as a host plays it, 10 ms at a time, the message loop running in between.
        int sample = 0;
        auto level = -12.0f;
        const auto play = [&] (int milliseconds)
        {
            for (int elapsed = 0; elapsed < milliseconds; elapsed += 10, sample += 480)
            {
                const auto start = sample;
                const auto tone = toneAt (level);
                h.process (480, [&] (int channel, int i) { return tone (channel, start + i); });
                runMessageLoopFor (10);
            }
        };

        const auto& peakTimer = panel->outputMeter.leftLevelMeter;
        const auto& history = panel->histogram.inputHistory;

        play (500);
        EXPECT_GT (counter.paints, 0) << "not painted while shown";
        EXPECT_TRUE (peakTimer.isTimerRunning());

        c.hide (*editor, host);
        play (300); // time to notice

        // Unseen: loud, then quiet for long enough that a meter shows the quiet level.
        counter.paints = 0;
        const auto written = history.writeIndex.load();
        level = -3.0f;
        play (200);
        level = -40.0f;
        play (600);

        EXPECT_EQ (counter.paints, 0) << "painted while unseen";
        EXPECT_FALSE (peakTimer.isTimerRunning()) << "peak timers running while unseen";
        EXPECT_EQ (history.writeIndex.load(), written) << "histogram moving while unseen";

        // Shown again: painted and running at once, with the current levels, not the loud blocks
        // played while unseen (the feed was read all along, the meter levels moved on).
        c.show (*editor, host);
        play (250);

        EXPECT_GT (counter.paints, 0) << "not painted when shown again";
        EXPECT_TRUE (peakTimer.isTimerRunning());
        ASSERT_NE (history.writeIndex.load(), written) << "histogram standing when shown again";
        EXPECT_LT (history.values[(size_t) written], -30.0f) << "the histogram's first column shows an earlier level";
        EXPECT_LT (panel->inputMeter.leftLevelMeter.value, -30.0f) << "the input column shows an earlier level";

        editor->removeChildComponent (&counter);
        editor->removeFromDesktop();
        dispatchPendingMessages();
    }
}
