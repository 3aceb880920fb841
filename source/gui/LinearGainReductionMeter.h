#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
/** The simple panel's gain-reduction bar: it hangs from the top edge over 0 to 30 dB of
    reduction, with a short marker at the held peak. The peak hold advances once per paint. The
    owner writes value and calls refresh, which repaints the bar unless it rests (no reduction,
    no held peak) and was painted at rest. */
class LinearGainReductionMeter : public juce::Component
{
public:
    LinearGainReductionMeter();
    ~LinearGainReductionMeter() override;

    void refresh();

    void paint (juce::Graphics& g) override;

    float value = 0.0f;
    float peak = 0.0f;
    int holdCount = 0;

private:
    bool paintedAtRest = false;
};
} // namespace Gui
