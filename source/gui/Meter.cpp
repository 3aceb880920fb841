#include "gui/Meter.h"

#include "gui/lookandfeel/Palette.h"

namespace Gui
{
MagnitudeMeterRectangles::MagnitudeMeterRectangles (juce::Colour litColour) : colour (litColour) {}
void MagnitudeMeterRectangles::paint (juce::Graphics&) {}

GainReductionMeterRectangles::GainReductionMeterRectangles (juce::Colour litColour) : colour (litColour) {}
void GainReductionMeterRectangles::paint (juce::Graphics&) {}

MagnitudeMeter::MagnitudeMeter() { startTimer (33); }
MagnitudeMeter::~MagnitudeMeter() = default;
void MagnitudeMeter::paint (juce::Graphics&) {}
void MagnitudeMeter::resized() {}
void MagnitudeMeter::timerCallback() {}

GainReductionMeter::GainReductionMeter() { startTimer (33); }
GainReductionMeter::~GainReductionMeter() = default;
void GainReductionMeter::paint (juce::Graphics&) {}
void GainReductionMeter::resized() {}
void GainReductionMeter::timerCallback() {}

Meter::Meter()
{
    addAndMakeVisible (gainReductionMeter);
    addAndMakeVisible (leftLevelMeter);
    addAndMakeVisible (rightLevelMeter);
}

Meter::~Meter() = default;
void Meter::paint (juce::Graphics&) {}
void Meter::resized() {}
} // namespace Gui
