/*
 * Reads the logo artwork, recolouring its black, and works out the logo's area in a panel's top
 * band.
 */
#include "gui/Logo.h"

#include <BinaryData.h>

namespace Gui
{
std::unique_ptr<juce::Drawable> createLogo()
{
    auto logo = juce::Drawable::createFromImageData (BinaryData::orvLogoSVG_svg, (size_t) BinaryData::orvLogoSVG_svgSize);

    if (logo != nullptr)
        logo->replaceColour (juce::Colours::black, juce::Colours::white.withAlpha (0.8f));

    return logo;
}

juce::Rectangle<float> logoArea (int panelWidth, int bandHeight, int margin)
{
    // For a panel 300 wide, 300 / 1.5 is 200, leaving 100 at the left.
    const auto leftThird = panelWidth - (int) (panelWidth / 1.5);

    return juce::Rectangle<int> (margin,
                                 margin,
                                 juce::jmax (0, leftThird - 2 * margin),
                                 juce::jmax (0, bandHeight - 2 * margin))
        .toFloat();
}
} // namespace Gui
