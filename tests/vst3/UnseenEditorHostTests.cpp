// The built bundle's editor in JUCE's VST3 host, in a host window that is hidden while the view
// stays attached (as Ardour "closes" a plug-in window): unseen, the plug-in puts no image into
// its window; shown again, it draws again at once. What it draws is read from the X server.

#include "HostWindow.h"
#include "HostedBundle.h"
#include "ImagePuts.h"
#include "MessageLoop.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

TEST (HostedUnseenEditor, PutsNoImageIntoItsWindowWhileTheHostWindowIsHidden)
{
    juce::String error;
    auto instance = loadBundle (48000.0, 480, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->prepareToPlay (48000.0, 480);

    // The advanced face, whose histogram and meters move with the audio.
    auto* simpleInterface = parameterNamed (*instance, "simpleInterface");
    ASSERT_NE (simpleInterface, nullptr);
    simpleInterface->setValueNotifyingHost (0.0f);
    runMessageLoopFor (50);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        HostWindow window (*editor);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return editor->getWidth() == 650; }));
        ASSERT_NE (window.getPeer(), nullptr);

        ImagePuts puts ((unsigned long) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle());
        ASSERT_TRUE (puts.isRecording()) << "the X server does not record requests (RECORD)";

        // A tone whose level swells and fades, processed 10 ms at a time as a host plays it.
        juce::AudioBuffer<float> block (juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), 480);
        juce::MidiBuffer midi;
        int sample = 0;

        const auto play = [&] (int milliseconds)
        {
            for (int elapsed = 0; elapsed < milliseconds; elapsed += 10)
            {
                block.clear();

                for (int i = 0; i < 480; ++i, ++sample)
                {
                    const auto level = (float) std::pow (10.0, (-24.0 + 18.0 * std::sin (sample * 0.00005)) / 20.0);
                    block.setSample (0, i, level * (float) std::sin (sample * 0.13));
                    block.setSample (1, i, level * (float) std::sin (sample * 0.11));
                }

                instance->processBlock (block, midi);
                runMessageLoopFor (10);
            }
        };

        play (600);
        EXPECT_GT (puts.take(), 0) << "the plug-in draws nothing while shown";

        window.setVisible (false);
        XWindows::sync();
        play (400); // time to notice
        puts.take();

        play (800);
        EXPECT_EQ (puts.take(), 0) << "images put into the plug-in's window while the host window is hidden";

        window.setVisible (true);
        XWindows::sync();
        play (400);
        EXPECT_GT (puts.take(), 0) << "the plug-in does not draw again when shown again";
    }

    editor.reset();
    runMessageLoopFor (50);
}
