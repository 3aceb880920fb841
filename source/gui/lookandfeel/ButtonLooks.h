#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The simple panel's "A" (automatic make-up) toggle. */
class ToggleButtonLAF : public juce::LookAndFeel_V4
{
public:
    ToggleButtonLAF();
    ~ToggleButtonLAF() override;

    juce::Colour onColour;
};

/** The "OS", "4x" and "8x" toggles: text only. */
class OnlyTextButtonLAF : public juce::LookAndFeel_V4
{
public:
    OnlyTextButtonLAF();
    ~OnlyTextButtonLAF() override;

    juce::Colour onTextColour;
    juce::Font font;
};

/** The bypass toggle: a power symbol. */
class PowerButtonLAF : public juce::LookAndFeel_V4
{
public:
    PowerButtonLAF();
    ~PowerButtonLAF() override;
};

/** The face switch ("Advanced" / "Basic"): a rounded box with text and a chevron. */
class SimpleAndAdvancedGUIToggleButtonLAF : public juce::LookAndFeel_V4
{
public:
    explicit SimpleAndAdvancedGUIToggleButtonLAF (bool chevronPointsLeft);
    ~SimpleAndAdvancedGUIToggleButtonLAF() override;

    bool pointsLeft;
};

/** The advanced panel's small automatic toggles and "Show Knee": an open bracket and text. */
class AutoToggleButtonLAF : public juce::LookAndFeel_V4
{
public:
    AutoToggleButtonLAF();
    ~AutoToggleButtonLAF() override;

    juce::Font font;
};

/** The "Sidechain" toggle: an outline open in the middle of its bottom edge, and text. */
class SideChainButtonLAF : public juce::LookAndFeel_V4
{
public:
    SideChainButtonLAF();
    ~SideChainButtonLAF() override;

    juce::Font font;
};

/** Segment-style text buttons, optionally rounded at one end. The buttons it draws toggle on
    click: their owner makes them do so (setClickingTogglesState) where it sets them up. */
class TextButtonLAF : public juce::LookAndFeel_V4
{
public:
    TextButtonLAF (juce::Colour onColour, juce::Colour offColour, bool roundLeft, bool roundRight);
    ~TextButtonLAF() override;

    juce::Colour onColour;
    juce::Colour offColour;
    bool roundLeft;
    bool roundRight;
};
