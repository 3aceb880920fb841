#pragma once

#include "gui/KeptImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Gui
{
/** The advanced panel's scrolling history of input level, level after compression and gain
    reduction, one value per pixel column, with the threshold line and the transfer curve.

    What it has drawn it keeps: the history is a picture that scrolls with the values pushed, so
    that a paint draws only the columns that came in since the last one, and the rows below the
    curves, which look the same all across, are not painted again at all; the background grid,
    the threshold line and the transfer curve are kept until their values change. Everything
    here runs on the message thread: the owner pushes one value into each ring per tick, copies
    the gain computer's threshold, knee width and ratio, and calls repaintChanges. */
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

        /** Values pushed so far: how far the picture has to scroll. A value written into
            values directly is shown when the whole picture is drawn again. */
        std::int64_t pushes = 0;
    };

    explicit Histogram (const juce::String& name);
    ~Histogram() override;

    /** Asks for a repaint of what the values pushed and the settings copied since the last
        paint change: the rows that the curves reach, before and after (below them the picture
        is the same all across and does not move), and the bottom-right corner; all of it when
        what is drawn changes (a history starting or ending, the settings, showKnee); nothing
        at all when no curve is drawn (silence) and nothing else changed. */
    void repaintChanges();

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

    /** What lies behind the histogram's rounded corners. Transparent (the default) leaves them
        to whatever is behind; the owner that gives a colour makes the histogram opaque. */
    juce::Colour backgroundColour;

private:
    /** What a picture of the histories shows: which histories are drawn (a level history at the
        floor all across draws nothing, a gain-reduction history without any reduction is a
        flat line), and how far down its curves reach (the rows below look the same in every
        column). */
    struct Extent
    {
        bool input = false, compressed = false, reductionCurve = false;
        int curveRows = 0;

        bool drawsTheSame (const Extent& other) const noexcept;
        bool drawsAnyCurve() const noexcept { return input || compressed || reductionCurve; }
    };

    /** The settings the overlays are drawn from. */
    struct Settings
    {
        float thresholdDb, kneeWidthDb, ratio;
        bool showKnee;

        bool operator== (const Settings& other) const noexcept;
    };

    Extent measure() const;

    /** The last measure, if no value was pushed since (values written into the rings directly
        count when a value is pushed, or the size or a click changes the rings). */
    Extent measured();
    Settings settings() const noexcept { return { thresholdDb, kneeWidthDb, ratio, showKnee }; }

    /** Draws black, the grid and the histories as the whole picture has them, in the columns
        [first, end) of the histogram (the context is clipped to them). Over the kept background
        (black and the grid, copied in already) only the rows the curves reach are drawn as
        shapes; below them the areas are filled as rectangles. */
    void drawHistoryColumns (juce::Graphics& g, int first, int end, const Extent& extent, bool overKeptBackground);

    /** Brings the kept history up to the rings: scrolls it by the values pushed since it was
        drawn and draws the columns that came in, or draws it all again. */
    void updateKeptHistory (float scale, const Extent& extent);
    void drawIntoKeptHistory (int first, int end, const Extent& extent);
    void drawKeptLayers (juce::Graphics& g, float scale, bool inCorner);
    void drawKeptHistory (juce::Graphics& g);

    void drawThresholdLine (juce::Graphics& g);
    void drawThresholdLineFromPicture (juce::Graphics& g, float scale);
    void drawTransferPanel (juce::Graphics& g, int fromColumn);
    void drawPanelEdge (juce::Graphics& g, float scale);
    void drawTransferCurve (juce::Graphics& g, float scale);
    bool buildCurvePath();
    void drawOutline (juce::Graphics& g, float scale);
    void drawOutlineEdges (juce::Graphics& g);

    /** The columns of the kept history as they are on the screen: column x of the histogram is
        column (x + scroll) mod width of the pictures, and the tinted one has the transfer
        panel's grey over it. In the first columns the curves come in from the values that
        have scrolled out, rather than starting flat on the oldest value as a picture drawn
        afresh has them (the first column lies under the outline). */
    KeptImage background, plainHistory, tintedHistory;
    int scroll = 0;
    bool keptHistoryValid = false;
    std::int64_t keptPushes[3] {};
    Extent keptExtent;

    /** What the last paint showed, and whether a repaint of the rows it asked for is due. */
    Extent paintedExtent;
    Settings paintedSettings {};
    bool paintedValid = false;
    bool changesAskedFor = false;

    Extent lastMeasured;
    std::int64_t measuredPushes[3] {};
    bool measuredValid = false;

    /** How far down the curves reached at the last measures, a value pushed each. */
    int recentCurveRows[16] {};
    unsigned int recentMeasures = 0;

    KeptImage thresholdLine, panelEdge;
    float thresholdLineDb = 0.0f;
    int thresholdLineTop = 0;

    juce::Path strokedCurve;
    float curveMadeWith[4] {};
    bool strokedCurveValid = false;

    juce::Path closedLevelPath, strokedHistory, outlinePath;
    float outlineScale = 0.0f;
};
} // namespace Gui
