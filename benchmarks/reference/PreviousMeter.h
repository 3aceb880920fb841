#pragma once

// The segment meter columns as they drew before they kept their pictures (each segment painted
// with its glow on every repaint): part of the face benchmark's reference (PreviousFaces.h),
// kept as the plug-in had them and compiled only into the benchmark.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Previous
{
/** One lit-or-unlit segment of a level column. */
class MagnitudeMeterRectangles : public juce::Component
{
public:
    explicit MagnitudeMeterRectangles (juce::Colour litColour);

    void paint (juce::Graphics& g) override;

    bool lit = false;
    juce::Colour colour;
};

/** One lit-or-unlit segment of a gain-reduction column. */
class GainReductionMeterRectangles : public juce::Component
{
public:
    explicit GainReductionMeterRectangles (juce::Colour litColour);

    void paint (juce::Graphics& g) override;

    bool lit = false;
    juce::Colour colour;
};

/** A level in dB as a stack of segments lit from the bottom, with a held peak.

    The owner writes value on every tick and repaints; paint only decides which segments are lit
    (they are child components and paint themselves). The 33 ms timer holds the peak for about a
    second and then lets it fall by 0.8 dB per tick. */
class MagnitudeMeter : public juce::Component,
                       public juce::Timer
{
public:
    MagnitudeMeter();
    ~MagnitudeMeter() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    std::vector<std::unique_ptr<MagnitudeMeterRectangles>> segments;
    float segmentCount = 75.0f;
    float value = -60.0f;
    float peak = -60.0f;
    int holdCount = 0;
};

/** A gain reduction in dB (0 or below) as a stack of segments lit from the top, with a held
    deepest reduction that shrinks by 5 % per tick once its hold is over. */
class GainReductionMeter : public juce::Component,
                           public juce::Timer
{
public:
    GainReductionMeter();
    ~GainReductionMeter() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    float value = 0.0f;
    float peak = 0.0f;
    int holdCount = 0;
    std::vector<std::unique_ptr<GainReductionMeterRectangles>> segments;
    float segmentCount = 75.0f;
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
    or level, gain reduction, level. */
class Meter : public juce::Component
{
public:
    Meter();
    ~Meter() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool levelOnly = false;
    juce::Colour backgroundColour;
    juce::Colour textColour;
    GainReductionMeter gainReductionMeter;
    MagnitudeMeter leftLevelMeter;
    MagnitudeMeter rightLevelMeter;

private:
    void drawValueLabel (juce::Graphics& g, juce::Rectangle<float> area, float valueDb);
};
} // namespace Previous
