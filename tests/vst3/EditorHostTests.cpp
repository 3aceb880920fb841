// Quellmark's editor as a VST3 host shows it: the built bundle loaded by JUCE's VST3 hosting, its
// editor put into a window on the screen, the host switching "simpleInterface" while it is open.
// The plug-in builds its editor before the host attaches the view, off its message thread, so
// this is where the first face must come from the parameter's own value.

#include "HostNotifications.h"
#include "HostWindow.h"
#include "HostedBundle.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class HostedEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        instance = loadBundle (48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;

        simpleInterface = parameterNamed (*instance, "simpleInterface");
        ASSERT_NE (simpleInterface, nullptr);
        heard = std::make_unique<HostNotifications> (*instance);
    }

    void TearDown() override
    {
        closeEditor();
        heard.reset();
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
        // The plug-in answers through the host's run loop.
        return runMessageLoopUntil ([&] { return editor->getWidth() == width && editor->getHeight() == height; });
    }

    /** Changes the host makes count once each; anything more came from the plug-in. */
    int heardOfSimpleInterface() const { return heard->count (*simpleInterface); }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* simpleInterface = nullptr;
    std::unique_ptr<HostNotifications> heard;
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
    heard->clear();

    openEditor();
    EXPECT_TRUE (showsSize (650, 546)) << editor->getWidth() << " x " << editor->getHeight();
    runMessageLoopFor (100);
    EXPECT_EQ (editor->getWidth(), 650);
    EXPECT_EQ (simpleInterface->getValue(), 0.0f);
    EXPECT_EQ (heardOfSimpleInterface(), 0);

    simpleInterface->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (showsSize (300, 300)) << editor->getWidth() << " x " << editor->getHeight();
}
