#pragma once

#include "gui/AdvancedGUI.h"

class OrvCompressorAudioProcessor;

/** The advanced panel keeps its meters, histogram and threshold knob to itself; tests of what
    the panel writes into them reach them here. */
namespace AdvancedGUIAccess
{
Gui::Meter& outputMeter (Gui::AdvancedGUI& panel);
Gui::Meter& inputMeter (Gui::AdvancedGUI& panel);
Gui::Histogram& histogram (Gui::AdvancedGUI& panel);
Gui::ThresholdSlider& thresholdSlider (Gui::AdvancedGUI& panel);
} // namespace AdvancedGUIAccess
