#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
/** The simple panel's gain-reduction bar: it hangs from the top edge over 0 to 30 dB of
    reduction, with a short marker at the held peak. The peak hold advances once per paint. */
class LinearGainReductionMeter : public juce::Component
{
public:
    LinearGainReductionMeter();
    ~LinearGainReductionMeter() override;

    void paint (juce::Graphics& g) override;

    float value = 0.0f;
    float peak = 0.0f;
    int holdCount = 0;
};
} // namespace Gui
