// The advanced face in a VST3 host: opened, left open and closed in states that the face could be
// tempted to "correct" (both oversampling factors on, the typed-tempo mode), the host hears of no
// parameter change. The plug-in builds its editor before the host attaches the view, so here the
// controls receive their parameters' values late, through the message loop.

#include "HostedBundle.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct HeardChanges : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++counts[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, int> counts;
};

class Window : public juce::DocumentWindow
{
public:
    explicit Window (juce::AudioProcessorEditor& editor) : juce::DocumentWindow ("Quellmark", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    ~Window() override { clearContentComponent(); }
};

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    juce::AudioProcessorParameter* found = nullptr;

    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            found = found == nullptr ? parameter : nullptr; // a name must be unique to be used here

    return found;
}
} // namespace

TEST (HostedAdvancedFace, OpeningLeavingOpenAndClosingWriteNoParameter)
{
    juce::String error;
    auto instance = loadBundle (48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    const struct
    {
        const char* name;
        float value;
    } state[] = {
        { "simpleInterface", 0.0f }, { "Oversampling", 1.0f }, { "os4X", 1.0f },
        { "os8X", 1.0f },            { "Set Bpm Manually", 1.0f }, { "Bpm", 94.0f / 249.0f },
    };

    for (const auto& s : state)
    {
        auto* parameter = parameterNamed (*instance, s.name);
        ASSERT_NE (parameter, nullptr) << s.name;
        parameter->setValueNotifyingHost (s.value);
    }

    runMessageLoopFor (50);
    HeardChanges heard;
    instance->addListener (&heard);

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        {
            Window window (*editor);

            for (int i = 0; i < 300 && editor->getWidth() != 650; ++i)
                runMessageLoopFor (10);

            EXPECT_EQ (editor->getWidth(), 650);
            EXPECT_EQ (editor->getHeight(), 546);

            // Open for a second in typed-tempo mode with both factors on.
            runMessageLoopFor (1000);
        }

        editor.reset();
        runMessageLoopFor (50);
    }

    instance->removeListener (&heard);
    EXPECT_TRUE (heard.counts.empty()) << heard.counts.size() << " parameters written";

    for (const auto& s : state)
        EXPECT_EQ (parameterNamed (*instance, s.name)->getValue(), s.value) << s.name;
}
