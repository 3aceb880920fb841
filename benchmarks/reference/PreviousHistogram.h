#pragma once

// The histogram as it drew before it kept its picture (every area and curve of the history
// drawn on every repaint): part of the face benchmark's reference (PreviousFaces.h), kept as the
// plug-in had it and compiled only into the benchmark.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

namespace Previous
{
/** The advanced panel's scrolling history of input level, level after compression and gain
    reduction, one value per pixel column, with the threshold line and the transfer curve.

    Everything here runs on the message thread: the owner pushes one value into each ring per
    tick and copies the gain computer's threshold, knee width and ratio before it paints. */
struct Histogram : public juce::Component
{
    /** One ring of values in dB, one per pixel column; writeIndex is the next write and the
        oldest value. */
    struct HistoryBuffer
    {
        HistoryBuffer (float initialValue) : values (1, initialValue) {}

        /** Stores a value at writeIndex and moves it on, wrapping at the end. A ring without
            values (a histogram of no width) takes nothing. */
        void push (float value) noexcept;

        std::atomic<int> writeIndex { 0 };
        std::vector<float> values;
    };

    explicit Histogram (const juce::String& name);
    ~Histogram() override;

    /** Clears the history (any button, anywhere); the owner's next repaint shows it. */
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** One value per pixel column: each ring keeps its values up to the new width, fills new
        positions with its empty value and restarts at position 0. */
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

private:
    void drawHistory (juce::Graphics& g, juce::Rectangle<float> area);
    void drawThresholdLine (juce::Graphics& g);
    void drawTransferCurve (juce::Graphics& g);

    /** Builds the open curve of a level history into path and returns the area under it, or an
        empty path when there is nothing to fill (silence, or no room for a curve). */
    juce::Path createLevelPath (juce::Path& path, const HistoryBuffer& history, juce::Rectangle<float> area);

    /** Builds the open curve of the gain-reduction history into path. Returns false when the
        curve lies flat on the 0 dB line (no reduction) or has no room, so that nothing of it is
        to be drawn. */
    bool buildGainReductionPath (juce::Path& path, const HistoryBuffer& history, juce::Rectangle<float> area);
};
} // namespace Previous
