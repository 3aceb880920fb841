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
    outputMeter.leftLevelMeter.value = outputLeftDb;
    outputMeter.rightLevelMeter.value = outputRightDb;
    outputMeter.gainReductionMeter.value = bypassed ? 0.0f : gainReductionDb;

    histogram.inputHistory.push (bypassed ? -60.0f : inputDb);
    histogram.gainReductionHistory.push (bypassed ? 0.0f : gainReductionDb);
    histogram.compressedHistory.push (bypassed ? -60.0f : compressedDb);
    copyCurveSettings();

    thresholdSlider.meter.value = overallInputDb;

    inputMeter.leftLevelMeter.value = inputLeftDb;
    inputMeter.rightLevelMeter.value = inputRightDb;

    // Hidden behind the simple face the panel keeps its values; shown, it shows them.
    if (isVisible())
        showMeterValues();
}

void AdvancedGUI::showMeterValues()
{
    // A column's refresh repaints the segments and peak texts that changed; the histogram
    // scrolls by one column and repaints the rows its curves reach.
    outputMeter.refresh();
    histogram.repaintChanges();
    thresholdSlider.meter.refresh();
    inputMeter.refresh();
}

void AdvancedGUI::visibilityChanged()
{
    if (isVisible())
        showMeterValues();
}
} // namespace Gui
