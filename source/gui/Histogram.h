#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

namespace Gui
{
/** The advanced panel's scrolling history of input level, level after compression and gain
    reduction, one value per pixel column, with the threshold line and the transfer curve. */
struct Histogram : public juce::Component
{
    /** One ring of values in dB, one per pixel column; writeIndex is the next write and the
        oldest value. */
    struct HistoryBuffer
    {
        HistoryBuffer (float initialValue) : values (1, initialValue) {}

        /** Stores a value at writeIndex and moves it on, wrapping at the end. */
        void push (float value) noexcept;

        std::atomic<int> writeIndex { 0 };
        std::vector<float> values;
    };

    explicit Histogram (const juce::String& name);
    ~Histogram() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    HistoryBuffer inputHistory { -60.0f };
    HistoryBuffer gainReductionHistory { 0.0f };
    HistoryBuffer compressedHistory { -60.0f };

    float thresholdDb = 0.0f;
    float kneeWidthDb = 0.0f;
    float ratio = 0.0f;

    juce::Path levelPath;
    juce::Path gainReductionPath;
    juce::Path curvePath;

    juce::String name;
    bool showKnee = true;
};
} // namespace Gui
