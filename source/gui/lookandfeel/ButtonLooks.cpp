#include "gui/lookandfeel/ButtonLooks.h"

#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/Palette.h"

ToggleButtonLAF::ToggleButtonLAF() : onColour (0xffaa4c4c) {}
ToggleButtonLAF::~ToggleButtonLAF() = default;

OnlyTextButtonLAF::OnlyTextButtonLAF() : onTextColour (activeTextColour) {}
OnlyTextButtonLAF::~OnlyTextButtonLAF() = default;

PowerButtonLAF::PowerButtonLAF() = default;
PowerButtonLAF::~PowerButtonLAF() = default;

SimpleAndAdvancedGUIToggleButtonLAF::SimpleAndAdvancedGUIToggleButtonLAF (bool chevronPointsLeft)
    : pointsLeft (chevronPointsLeft)
{
}
SimpleAndAdvancedGUIToggleButtonLAF::~SimpleAndAdvancedGUIToggleButtonLAF() = default;

AutoToggleButtonLAF::AutoToggleButtonLAF() = default;
AutoToggleButtonLAF::~AutoToggleButtonLAF() = default;

SideChainButtonLAF::SideChainButtonLAF() = default;
SideChainButtonLAF::~SideChainButtonLAF() = default;

TextButtonLAF::TextButtonLAF (juce::Colour on, juce::Colour off, bool left, bool right)
    : onColour (on), offColour (off), roundLeft (left), roundRight (right)
{
}
TextButtonLAF::~TextButtonLAF() = default;
