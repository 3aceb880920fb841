#include "gui/AdvancedGUI.h"

namespace Gui
{
void AdvancedGUI::updateMeters (float overallInputDb,
                                float inputLeftDb,
                                float inputRightDb,
                                float outputLeftDb,
                                float outputRightDb,
                                float inputDb,
                                float gainReductionDb,
                                float compressedDb,
                                bool bypassed)
{
    // While bypassed nothing is compressed: the histogram draws silence and no reduction, and
    // the output column shows no reduction either.
    // A column's repaint covers its sub-meters, which lie inside it, and its peak texts.
    outputMeter.leftLevelMeter.value = outputLeftDb;
    outputMeter.rightLevelMeter.value = outputRightDb;
    outputMeter.gainReductionMeter.value = bypassed ? 0.0f : gainReductionDb;
    outputMeter.repaint();

    histogram.inputHistory.push (bypassed ? -60.0f : inputDb);
    histogram.gainReductionHistory.push (bypassed ? 0.0f : gainReductionDb);
    histogram.compressedHistory.push (bypassed ? -60.0f : compressedDb);
    histogram.repaint();

    thresholdSlider.meter.value = overallInputDb;
    thresholdSlider.meter.repaint();

    inputMeter.leftLevelMeter.value = inputLeftDb;
    inputMeter.rightLevelMeter.value = inputRightDb;
    inputMeter.repaint();
}
} // namespace Gui
