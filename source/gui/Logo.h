#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Gui
{
/** The maker's logo for a panel's top band, its black drawn in white at 80 % opacity; null when
    the artwork cannot be read. */
std::unique_ptr<juce::Drawable> createLogo();

/** The area the logo is fitted into, at its left: from (margin, margin) over the left third of
    a panel panelWidth wide and its top band bandHeight high, less margin on every side. */
juce::Rectangle<float> logoArea (int panelWidth, int bandHeight, int margin);
} // namespace Gui
