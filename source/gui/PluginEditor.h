#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class OrvCompressorAudioProcessor;

/** The plug-in's editor. For now a plain panel: the host's own parameter view is the way to
    set the plug-in up. */
class OrvCompressorAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit OrvCompressorAudioProcessorEditor (OrvCompressorAudioProcessor& owner);
    ~OrvCompressorAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    OrvCompressorAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvCompressorAudioProcessorEditor)
};
