#include "gui/CircularGainMeter.h"
#include "gui/LinearGainReductionMeter.h"

#include "gui/lookandfeel/Palette.h"

namespace Gui
{
CircularGainMeter::CircularGainMeter() : startColour (arcStartColour), endColour (arcEndColour) {}
CircularGainMeter::~CircularGainMeter() = default;
void CircularGainMeter::paint (juce::Graphics&) {}

LinearGainReductionMeter::LinearGainReductionMeter() = default;
LinearGainReductionMeter::~LinearGainReductionMeter() = default;
void LinearGainReductionMeter::paint (juce::Graphics&) {}
} // namespace Gui
