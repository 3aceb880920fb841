#include "gui/lookandfeel/SliderLooks.h"

#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/Palette.h"

ThresholdSliderLAF::ThresholdSliderLAF() : font (22.0f) {}
ThresholdSliderLAF::~ThresholdSliderLAF() = default;

GeneralSliderLAF::GeneralSliderLAF() : font (13.0f) {}
GeneralSliderLAF::~GeneralSliderLAF() = default;

void GeneralSliderLAF::setFont (juce::Font newFont)
{
    font = newFont;
}

LinearSliderLAF::LinearSliderLAF() = default;
LinearSliderLAF::~LinearSliderLAF() = default;
