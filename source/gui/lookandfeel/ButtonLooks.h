#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The button looks only draw: a button looks the same under the mouse, pressed and at rest, and
// drawing never changes the button. Enabled (the button and all its parents) and the toggle state
// decide every colour.

/** The simple panel's "A" (automatic make-up) toggle: a body with a horizontal gradient. */
class ToggleButtonLAF : public juce::LookAndFeel_V4
{
public:
    ToggleButtonLAF();
    ~ToggleButtonLAF() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour onColour;
};

/** The "OS", "4x" and "8x" toggles: text only ("Auto" for an empty text). */
class OnlyTextButtonLAF : public juce::LookAndFeel_V4
{
public:
    OnlyTextButtonLAF();
    ~OnlyTextButtonLAF() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour onTextColour;
    /** 13 px in the looks' bold typeface. */
    juce::Font font;
};

/** The bypass toggle: a power symbol. */
class PowerButtonLAF : public juce::LookAndFeel_V4
{
public:
    PowerButtonLAF();
    ~PowerButtonLAF() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

/** The face switch ("Advanced" / "Basic"): a rounded box with text and a chevron. */
class SimpleAndAdvancedGUIToggleButtonLAF : public juce::LookAndFeel_V4
{
public:
    explicit SimpleAndAdvancedGUIToggleButtonLAF (bool chevronPointsLeft);
    ~SimpleAndAdvancedGUIToggleButtonLAF() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    bool pointsLeft;
};

/** The advanced panel's small automatic toggles and "Show Knee": an open bracket and text
    ("Auto" for an empty text). */
class AutoToggleButtonLAF : public juce::LookAndFeel_V4
{
public:
    AutoToggleButtonLAF();
    ~AutoToggleButtonLAF() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** 12 px in the looks' bold typeface. */
    juce::Font font;
};

/** The "Sidechain" toggle: an outline open in the middle of its bottom edge, and text. */
class SideChainButtonLAF : public juce::LookAndFeel_V4
{
public:
    SideChainButtonLAF();
    ~SideChainButtonLAF() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** 12 px in the looks' bold typeface. */
    juce::Font font;
};

/** Segment-style text buttons, optionally rounded at one end (the left one when both are asked
    for). The buttons it draws toggle on click: their owner makes them do so
    (setClickingTogglesState (true)) where it sets them up; drawing leaves that to the owner. */
class TextButtonLAF : public juce::LookAndFeel_V4
{
public:
    TextButtonLAF (juce::Colour onColour, juce::Colour offColour, bool roundLeft, bool roundRight);
    ~TextButtonLAF() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour onColour;
    juce::Colour offColour;
    bool roundLeft;
    bool roundRight;
};
