// The editor in a VST3 host: opened, left open and closed in states that a face could be
// tempted to "correct" (both oversampling factors on, the typed-tempo mode), the host hears of no
// parameter change. The plug-in builds its editor before the host attaches the view, so here the
// controls receive their parameters' values late, through the message loop.

#include "HostNotifications.h"
#include "HostWindow.h"
#include "HostedBundle.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct NamedValue
{
    const char* name;
    float value; // normalised
};

/** Sets each parameter, found by its name, as a host would. */
void setAll (juce::AudioPluginInstance& instance, const std::vector<NamedValue>& state)
{
    for (const auto& s : state)
    {
        auto* parameter = parameterNamed (instance, s.name);
        ASSERT_NE (parameter, nullptr) << s.name;
        parameter->setValueNotifyingHost (s.value);
    }
}

void expectAll (juce::AudioPluginInstance& instance, const std::vector<NamedValue>& state)
{
    for (const auto& s : state)
        EXPECT_EQ (parameterNamed (instance, s.name)->getValue(), s.value) << s.name;
}
} // namespace

TEST (HostedAdvancedFace, OpeningLeavingOpenAndClosingWriteNoParameter)
{
    juce::String error;
    auto instance = loadBundle (48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    const std::vector<NamedValue> state {
        { "simpleInterface", 0.0f }, { "Oversampling", 1.0f }, { "os4X", 1.0f },
        { "os8X", 1.0f },            { "Set Bpm Manually", 1.0f }, { "Bpm", 94.0f / 249.0f },
    };

    setAll (*instance, state);

    if (HasFatalFailure())
        return;

    runMessageLoopFor (50);
    HostNotifications heard (*instance);

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        {
            HostWindow window (*editor);
            runMessageLoopUntil ([&] { return editor->getWidth() == 650; });

            EXPECT_EQ (editor->getWidth(), 650);
            EXPECT_EQ (editor->getHeight(), 546);

            // Open for a second in typed-tempo mode with both factors on.
            runMessageLoopFor (1000);
        }

        editor.reset();
        runMessageLoopFor (50);
    }

    EXPECT_TRUE (heard.counts.empty()) << heard.counts.size() << " parameters written";

    expectAll (*instance, state);
}

TEST (HostedSimpleFace, OpeningWithBothFactorsOnWritesNoParameter)
{
    juce::String error;
    auto instance = loadBundle (48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    const std::vector<NamedValue> state { { "simpleInterface", 1.0f }, { "Oversampling Small", 1.0f }, { "os4XSmall", 1.0f }, { "os8XSmall", 1.0f } };

    setAll (*instance, state);

    if (HasFatalFailure())
        return;

    runMessageLoopFor (50);
    HostNotifications heard (*instance);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        HostWindow window (*editor);
        runMessageLoopUntil ([&] { return editor->getWidth() == 300; });
        EXPECT_EQ (editor->getWidth(), 300);
        runMessageLoopFor (300);
    }

    runMessageLoopFor (50);
    EXPECT_TRUE (heard.counts.empty()) << heard.counts.size() << " parameters written";

    expectAll (*instance, state);
}
