#include "AdvancedGUIAccess.h"

// Pointers to the panel's private members, formed where access checking does not apply: in the
// template arguments of an explicit instantiation. Each instantiation defines a friend function
// that hands the pointer out; the tag types find it by argument-dependent lookup.
namespace
{
template <typename Tag, typename Tag::Pointer member>
struct Reveal
{
    friend typename Tag::Pointer pointerTo (Tag) { return member; }
};

struct OutputMeterTag
{
    using Pointer = Gui::Meter Gui::AdvancedGUI::*;
    friend Pointer pointerTo (OutputMeterTag);
};

struct InputMeterTag
{
    using Pointer = Gui::Meter Gui::AdvancedGUI::*;
    friend Pointer pointerTo (InputMeterTag);
};

struct HistogramTag
{
    using Pointer = Gui::Histogram Gui::AdvancedGUI::*;
    friend Pointer pointerTo (HistogramTag);
};

struct ThresholdSliderTag
{
    using Pointer = Gui::ThresholdSlider Gui::AdvancedGUI::*;
    friend Pointer pointerTo (ThresholdSliderTag);
};

template struct Reveal<OutputMeterTag, &Gui::AdvancedGUI::outputMeter>;
template struct Reveal<InputMeterTag, &Gui::AdvancedGUI::inputMeter>;
template struct Reveal<HistogramTag, &Gui::AdvancedGUI::histogram>;
template struct Reveal<ThresholdSliderTag, &Gui::AdvancedGUI::thresholdSlider>;
} // namespace

namespace AdvancedGUIAccess
{
Gui::Meter& outputMeter (Gui::AdvancedGUI& panel) { return panel.*pointerTo (OutputMeterTag {}); }
Gui::Meter& inputMeter (Gui::AdvancedGUI& panel) { return panel.*pointerTo (InputMeterTag {}); }
Gui::Histogram& histogram (Gui::AdvancedGUI& panel) { return panel.*pointerTo (HistogramTag {}); }
Gui::ThresholdSlider& thresholdSlider (Gui::AdvancedGUI& panel) { return panel.*pointerTo (ThresholdSliderTag {}); }
} // namespace AdvancedGUIAccess
