#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A host window holding a plug-in's editor, as a DAW shows it: no title bar, at (40, 40). */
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
