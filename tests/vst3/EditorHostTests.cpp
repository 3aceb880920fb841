// Quellmark's editor as a VST3 host shows it: the built bundle loaded by JUCE's VST3 hosting, its
// editor put into a window on the screen, the host switching "simpleInterface" while it is open.
// The plug-in builds its editor before the host attaches the view, off its message thread, so
// this is where the first face must come from the parameter's own value.

#include "HostedBundle.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** Counts the parameter changes the host hears of, per parameter index. */
struct HeardChanges : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++counts[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, int> counts;
};

/** A host window holding the plug-in's editor, as a DAW shows it. */
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("Quellmark", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    ~HostWindow() override { clearContentComponent(); }
};

/** Pumps the host's message loop until the condition holds, for at most a few seconds (the
    plug-in answers through the host's run loop). */
bool pumpUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 500 && ! condition(); ++i)
        runMessageLoopFor (10);

    return condition();
}

class HostedEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        instance = loadBundle (48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;

        for (auto* parameter : instance->getParameters())
            if (parameter->getName (100) == "simpleInterface")
                simpleInterface = parameter;

        ASSERT_NE (simpleInterface, nullptr);
        instance->addListener (&heard);
    }

    void TearDown() override
    {
        closeEditor();

        if (instance != nullptr)
            instance->removeListener (&heard);

        instance.reset();
    }

    void openEditor()
    {
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<HostWindow> (*editor);
    }

    void closeEditor()
    {
        window.reset();
        editor.reset();
        runMessageLoopFor (20);
    }

    bool showsSize (int width, int height)
    {
        return pumpUntil ([&] { return editor->getWidth() == width && editor->getHeight() == height; });
    }

    /** Changes the host makes count once each; anything more came from the plug-in. */
    int heardOfSimpleInterface() const
    {
        const auto found = heard.counts.find (simpleInterface->getParameterIndex());
        return found == heard.counts.end() ? 0 : found->second;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* simpleInterface = nullptr;
    HeardChanges heard;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
};
} // namespace

TEST_F (HostedEditor, OpensSimpleFollowsTheHostsSwitchAndReopens)
{
    ASSERT_EQ (simpleInterface->getValue(), 1.0f);

    openEditor();
    EXPECT_TRUE (showsSize (300, 300)) << editor->getWidth() << " x " << editor->getHeight();
    runMessageLoopFor (100);
    EXPECT_EQ (editor->getWidth(), 300);
    EXPECT_EQ (simpleInterface->getValue(), 1.0f);
    EXPECT_EQ (heardOfSimpleInterface(), 0) << "opening the editor wrote \"simpleInterface\"";

    simpleInterface->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (showsSize (650, 546)) << editor->getWidth() << " x " << editor->getHeight();

    simpleInterface->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (showsSize (300, 300)) << editor->getWidth() << " x " << editor->getHeight();

    runMessageLoopFor (100);
    EXPECT_EQ (heardOfSimpleInterface(), 2) << "the editor repeated the host's changes";
    EXPECT_EQ (simpleInterface->getValue(), 1.0f);

    // Closed and opened again, twice.
    for (int reopening = 0; reopening < 2; ++reopening)
    {
        closeEditor();
        openEditor();
        EXPECT_TRUE (showsSize (300, 300)) << editor->getWidth() << " x " << editor->getHeight();
    }

    runMessageLoopFor (100);
    EXPECT_EQ (heardOfSimpleInterface(), 2);
}

TEST_F (HostedEditor, OpensOnTheAdvancedFaceWhenTheHostSwitchedItOff)
{
    simpleInterface->setValueNotifyingHost (0.0f);
    runMessageLoopFor (50);
    heard.counts.clear();

    openEditor();
    EXPECT_TRUE (showsSize (650, 546)) << editor->getWidth() << " x " << editor->getHeight();
    runMessageLoopFor (100);
    EXPECT_EQ (editor->getWidth(), 650);
    EXPECT_EQ (simpleInterface->getValue(), 0.0f);
    EXPECT_EQ (heardOfSimpleInterface(), 0);

    simpleInterface->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (showsSize (300, 300)) << editor->getWidth() << " x " << editor->getHeight();
}
