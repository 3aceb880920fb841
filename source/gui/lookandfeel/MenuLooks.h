#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The combo boxes (preset and note-value menus) and the rows of the popup menus they open. */
class ComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    ComboBoxLAF();
    ~ComboBoxLAF() override;

    juce::Colour boxColour;
    juce::Colour textColour;
};

/** The tempo box's outline: 1 px, or 2 px in the focused-outline colour while it is edited. */
class TextEditorLAF : public juce::LookAndFeel_V4
{
public:
    TextEditorLAF();
    ~TextEditorLAF() override;
};
