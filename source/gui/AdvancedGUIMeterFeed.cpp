#include "gui/AdvancedGUI.h"

#include "engine/PluginProcessor.h"

namespace Gui
{
void AdvancedGUI::updateMeters (float, float, float, float, float, float, float, float) {}
} // namespace Gui
