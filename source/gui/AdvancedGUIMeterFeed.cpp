#include "gui/AdvancedGUI.h"

#include "engine/PluginProcessor.h"

namespace Gui
{
void AdvancedGUI::updateMeters (float overallInputDb,
                                float inputLeftDb,
                                float inputRightDb,
                                float outputLeftDb,
                                float outputRightDb,
                                float inputDb,
                                float gainReductionDb,
                                float compressedDb)
{
    // While bypassed nothing is compressed: the histogram draws silence and no reduction, and
    // the output column shows no reduction either.
    const bool bypassed = audioProcessor->compressor.bypassParam->get(); // on at 0.5 or more

    outputMeter.leftLevelMeter.value = outputLeftDb;
    outputMeter.leftLevelMeter.repaint();
    outputMeter.rightLevelMeter.value = outputRightDb;
    outputMeter.rightLevelMeter.repaint();
    outputMeter.repaint();
    outputMeter.gainReductionMeter.value = bypassed ? 0.0f : gainReductionDb;
    outputMeter.gainReductionMeter.repaint();
    outputMeter.repaint();

    histogram.inputHistory.push (bypassed ? -60.0f : inputDb);
    histogram.gainReductionHistory.push (bypassed ? 0.0f : gainReductionDb);
    histogram.compressedHistory.push (bypassed ? -60.0f : compressedDb);
    histogram.repaint();

    thresholdSlider.meter.value = overallInputDb;
    thresholdSlider.meter.repaint();

    inputMeter.leftLevelMeter.value = inputLeftDb;
    inputMeter.leftLevelMeter.repaint();
    inputMeter.rightLevelMeter.value = inputRightDb;
    inputMeter.rightLevelMeter.repaint();
    inputMeter.repaint();
}
} // namespace Gui
