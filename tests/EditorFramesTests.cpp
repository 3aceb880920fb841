// The editor painted as a window paints it (tests/WindowFrames.h): each frame paints only the
// areas the editor asked to repaint. What the frames show must be what a whole paint shows, a
// tick must ask only for what it changed, and a face given more room than its own keeps its
// size and layout.

#include "EditorHelpers.h"
#include "WindowFrames.h"

#include "gui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int samplesPerTick = 240; // 5 ms at 48 kHz

/** A tone whose level jumps up and decays four times a second, over a slow swell, with a quiet
    stretch every two seconds: every meter, the arc and the histogram keep moving, and the
    histories start and end. */
float programme (int channel, int sample)
{
    const auto seconds = (double) sample / 48000.0;
    const auto beat = std::fmod (seconds * 4.0, 1.0);
    const auto quiet = std::fmod (seconds, 2.0) > 1.6;
    const auto levelDb = quiet ? -90.0 : -30.0 + 12.0 * std::sin (seconds * 1.7) + 18.0 * std::exp (-beat * 6.0);
    return (float) (std::pow (10.0, levelDb / 20.0) * std::sin (seconds * 2.0 * juce::MathConstants<double>::pi * (220.0 + 30.0 * channel)));
}

/** Pixels of two pictures of the same size that differ by more than a few levels in a channel,
    outside an area left out. (The renderer's smoothing of an edge that a clip cuts through
    moves a level or two: painting a part of a shape gives its edge pixels slightly other
    values than painting all of it.) */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> leftOut = {})
{
    constexpr int levels = 4;
    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            if (! leftOut.contains (x, y)
                && (std::abs (p.getRed() - q.getRed()) > levels || std::abs (p.getGreen() - q.getGreen()) > levels
                    || std::abs (p.getBlue() - q.getBlue()) > levels || std::abs (p.getAlpha() - q.getAlpha()) > levels))
                ++differing;
        }
    }

    return differing;
}

/** A face of an open editor in a window's frames, driven as a host drives it: audio processed
    5 ms at a time, a tick after each, the meters' timers every 33 ms, a frame every 3 ticks. */
struct FaceInFrames
{
    FaceInFrames (ProcessorHarness& host, bool simple)
        : h ((host.set ("simpleInterface", simple ? 1.0f : 0.0f), host)), editor (h.processor), frames (*editor)
    {
        frames.paintWhole();
    }

    void run (int ticks, const std::function<float (int, int)>& signal, bool meterTimers = true)
    {
        for (int i = 0; i < ticks; ++i, ++tick)
        {
            const auto start = tick * samplesPerTick;
            h.process (samplesPerTick, [&] (int channel, int sample) { return signal (channel, start + sample); });
            editor.tick();

            if (meterTimers && tick % 7 == 6)
                for (auto* meter : meters())
                    for (juce::Timer* timer : { (juce::Timer*) &meter->leftLevelMeter, (juce::Timer*) &meter->rightLevelMeter,
                                                (juce::Timer*) &meter->gainReductionMeter })
                        timer->timerCallback();

            if (tick % 3 == 2)
                frames.paintFrame();
        }
    }

    std::vector<Gui::Meter*> meters()
    {
        if (auto* panel = visiblePanel<Gui::AdvancedGUI> (*editor))
            return { &panel->outputMeter, &panel->inputMeter };

        return {};
    }

    ProcessorHarness& h;
    OpenEditor editor;
    WindowFrames frames;
    int tick = 0;
};
} // namespace

TEST (EditorFrames, PaintingOnlyWhatEachTickAskedForShowsWhatAWholePaintShows)
{
    for (const auto simple : { false, true })
    {
        SCOPED_TRACE (simple ? "simple face" : "advanced face");

        ProcessorHarness h;
        h.set ("threshold", -30.0f);
        h.set ("thresholdSmallUI", -30.0f);
        FaceInFrames face (h, simple);

        // The simple face's reduction bar moves its held peak at every paint of its own: a
        // whole paint moves it once more than the frames did.
        const auto bar = simple ? simpleFaceOf (*face.editor).gainReductionMeter.getBounds() : juce::Rectangle<int>();

        for (int checkpoint = 0; checkpoint < 8; ++checkpoint)
        {
            face.run (110, programme);
            face.frames.paintFrame();

            const auto whole = face.frames.paintedWhole();
            EXPECT_EQ (differingPixels (face.frames.picture(), whole, bar.expanded (1)), 0) << "after " << face.tick << " ticks";
        }
    }
}

TEST (EditorFrames, ATickAsksToRepaintOnlyWhatItChanged)
{
    struct Case
    {
        const char* name;
        bool simple;
        std::function<float (int, int)> signal;
        const char* repainted; // "nothing", "histogram" or "bar"
    };

    const Case cases[] = {
        { "advanced face, silence", false, constant (0.0f), "nothing" },
        { "advanced face, a steady tone", false, square (0.5f, 48), "histogram" },
        { "simple face, silence", true, constant (0.0f), "nothing" },
        { "simple face, a steady tone well below the threshold", true, square (0.002f, 48), "nothing" },
        { "simple face, a steady tone above it", true, square (0.5f, 48), "bar" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ProcessorHarness h;
        h.set ("threshold", -30.0f);
        h.set ("thresholdSmallUI", -30.0f);
        FaceInFrames face (h, c.simple);

        // Settled: the smoothers at the steady level (a square wave peaks alike in every block),
        // the held peaks at it.
        face.run (1000, c.signal);
        face.frames.paintFrame();

        // Steady ticks (the peak timers, which let held peaks dip now and then, left out).
        juce::RectangleList<int> asked;

        for (int i = 0; i < 20; ++i)
        {
            face.run (1, c.signal, false);
            asked.add (face.frames.pendingAreas());
            face.frames.paintFrame();
        }

        const std::string repainted = c.repainted;


        if (repainted == "nothing")
        {
            EXPECT_TRUE (asked.isEmpty()) << asked.getBounds().toString();
        }
        else
        {
            juce::Component* expected = nullptr;

            if (repainted == "bar")
                expected = &simpleFaceOf (*face.editor).gainReductionMeter;
            else if (auto* panel = visiblePanel<Gui::AdvancedGUI> (*face.editor))
                expected = &panel->histogram;

            ASSERT_NE (expected, nullptr);
            const auto area = face.editor->getLocalArea (expected, expected->getLocalBounds());
            EXPECT_FALSE (asked.isEmpty());
            EXPECT_TRUE (area.contains (asked.getBounds())) << asked.getBounds().toString() << " outside " << area.toString();
        }
    }
}

TEST (EditorLayout, AFaceGivenMoreRoomThanItsOwnKeepsItsSizeAndLayoutAndTheRestIsBackground)
{
    struct Case
    {
        bool simple;
        int width, height;
    };

    // Ardour's plug-in window is at least 392 pixels wide.
    const Case cases[] = { { true, 392, 300 }, { true, 500, 420 }, { false, 700, 600 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.simple ? "simple" : "advanced") << " face at " << c.width << " x " << c.height);

        ProcessorHarness h;
        h.set ("simpleInterface", c.simple ? 1.0f : 0.0f);
        OpenEditor editor (h.processor);

        const auto faceSize = c.simple ? juce::Rectangle<int> (0, 0, 300, 300) : juce::Rectangle<int> (0, 0, 650, 546);
        ASSERT_EQ (editor->getLocalBounds(), faceSize);

        editor->setSize (c.width, c.height);

        juce::Component* face = c.simple ? (juce::Component*) visiblePanel<Gui::SimpleGUI> (*editor)
                                         : (juce::Component*) visiblePanel<Gui::AdvancedGUI> (*editor);
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getBounds(), faceSize);

        if (c.simple)
        {
            SimpleFaceControls controls (*visiblePanel<Gui::SimpleGUI> (*editor));
            EXPECT_EQ (controls.bypass.getBounds(), juce::Rectangle<int> (273, 6, 25, 25));
            EXPECT_EQ (controls.meter.getBounds(), juce::Rectangle<int> (270, 74, 7, 159));
            EXPECT_EQ (controls.advanced.getBounds(), juce::Rectangle<int> (210, 268, 90, 30));
        }
        else
        {
            auto& panel = *visiblePanel<Gui::AdvancedGUI> (*editor);
            EXPECT_EQ (panel.outputMeter.getBounds(), juce::Rectangle<int> (596, 45, 54, 319));
            EXPECT_EQ (panel.histogram.getBounds(), juce::Rectangle<int> (54, 62, 542, 302));
            EXPECT_EQ (panel.bypassButton.getBounds(), juce::Rectangle<int> (618, 10, 25, 25));
        }

        // Beside and below the face: the panel colour. On the face: its own bands.
        const auto image = editor.paint();
        EXPECT_EQ (argbAt (image, faceSize.getRight() + 10, 20), panelColour.getARGB());
        EXPECT_EQ (argbAt (image, c.width - 1, c.height - 1), panelColour.getARGB());
        EXPECT_EQ (argbAt (image, faceSize.getRight() - 60, 2), 0xff000000u);

        if (c.height > faceSize.getHeight())
        {
            EXPECT_EQ (argbAt (image, 20, faceSize.getBottom() + 5), panelColour.getARGB());
        }
    }
}

