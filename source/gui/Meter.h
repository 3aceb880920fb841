#pragma once

#include "gui/KeptImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Gui
{
class MeterSegment;

/** A column's segments drawn once: the whole column lit and the whole column unlit, each a kept
    picture, from which every segment shows its own part. Made again when the column is laid
    out again or shown at another scale. Message thread. */
class SegmentPictures
{
public:
    /** The column whose segments (its children) are pictured, and their colour when unlit. */
    SegmentPictures (juce::Component& column, juce::Colour unlitColour);

    /** The column was laid out again: its pictures are made again when next shown. */
    void forget() noexcept;

    /** Paints the segment, in its own context, from the picture of its state. */
    void paint (juce::Graphics& g, const MeterSegment& segment);

private:
    void make (float scale);

    juce::Component& column;
    juce::Colour unlitColour;
    KeptImage lit, unlit;
};

/** One segment of a column: lit or unlit, opaque, shown from its column's pictures. */
class MeterSegment : public juce::Component
{
public:
    MeterSegment (juce::Colour litColour, SegmentPictures& columnPictures);

    void paint (juce::Graphics& g) override;

    bool lit = false;
    juce::Colour colour;

private:
    SegmentPictures& pictures;
};

/** One lit-or-unlit segment of a level column. */
class MagnitudeMeterRectangles : public MeterSegment
{
public:
    using MeterSegment::MeterSegment;
};

/** One lit-or-unlit segment of a gain-reduction column. */
class GainReductionMeterRectangles : public MeterSegment
{
public:
    using MeterSegment::MeterSegment;
};

/** A level in dB as a stack of segments lit from the bottom, with a held peak.

    The owner writes value on every tick and calls refresh, which lights the segments for the
    value and the held peak and repaints only those whose state changed. The 33 ms timer holds
    the peak for about a second and then lets it fall by 0.8 dB per tick; the owner's next
    refresh shows it. */
class MagnitudeMeter : public juce::Component,
                       public juce::Timer
{
public:
    MagnitudeMeter();
    ~MagnitudeMeter() override;

    /** Limits the held peak to -58 .. +1 dB, then lights segment i where the level reaches
        (i - 1) / 75 of -58 .. +1 dB, and the peak's mark. */
    void refresh();

    void resized() override;
    void timerCallback() override;

    std::vector<std::unique_ptr<MagnitudeMeterRectangles>> segments;
    float segmentCount = 75.0f;
    float value = -60.0f;
    float peak = -60.0f;
    int holdCount = 0;

private:
    SegmentPictures pictures;
};

/** A gain reduction in dB (0 or below) as a stack of segments lit from the top, with a held
    deepest reduction that shrinks by 5 % per tick once its hold is over. Shown like the level
    column: the owner writes value and calls refresh. */
class GainReductionMeter : public juce::Component,
                           public juce::Timer
{
public:
    GainReductionMeter();
    ~GainReductionMeter() override;

    /** Limits the held peak to 0 dB at most, then lights segment i where (i - 1) / 75 of
        -60 .. +1 dB reaches the reduction, and the peak's mark. */
    void refresh();

    void resized() override;
    void timerCallback() override;

    float value = 0.0f;
    float peak = 0.0f;
    int holdCount = 0;
    std::vector<std::unique_ptr<GainReductionMeterRectangles>> segments;
    float segmentCount = 75.0f;

private:
    SegmentPictures pictures;
};

/** What a meter column writes over a sub-meter for a held peak: the whole dB value, "Clip"
    above 0 dB (smaller, in a bright red) or "inf" at the floor. */
struct PeakLabel
{
    juce::String text;
    float fontHeight;
    juce::Colour colour;
};

/** The label for a held peak in dB, with textColour for the ordinary cases. */
PeakLabel peakLabelFor (float peakDb, juce::Colour textColour);

/** A meter column: background, dB scale, held peaks as text, and two level columns (levelOnly)
    or level, gain reduction, level.

    Its background and scale are drawn once and kept; the owner writes the sub-meters' values on
    every tick and calls refresh, which repaints the segments and peak texts that changed. */
class Meter : public juce::Component
{
public:
    Meter();
    ~Meter() override;

    /** Shows the sub-meters' values and held peaks: refreshes each sub-meter, then repaints the
        peak texts that read differently. */
    void refresh();

    /** Starts or stops the sub-meters' peak timers (stopped while nothing can be seen). */
    void setPeakTimersRunning (bool shouldRun);

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool levelOnly = false;
    juce::Colour backgroundColour;
    juce::Colour textColour;
    GainReductionMeter gainReductionMeter;
    MagnitudeMeter leftLevelMeter;
    MagnitudeMeter rightLevelMeter;

private:
    /** Where the three peak texts are written (the middle one only without levelOnly). */
    struct LabelAreas
    {
        juce::Rectangle<float> left, right, middle;
    };

    LabelAreas labelAreas() const;
    void drawValueLabel (juce::Graphics& g, juce::Rectangle<float> area, float valueDb);
    void makeBackground (float scale);

    KeptImage background;
    juce::Colour backgroundMadeWith, textMadeWith;
    bool levelOnlyMadeWith = false;

    /** The held peaks the texts show (left, right, middle): taken by refresh, which repaints a
        text only when it would read differently, so that what is painted is always what refresh
        last saw. */
    float shownPeaks[3];
};
} // namespace Gui
