#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The combo boxes (preset and note-value menus) and the rows of the popup menus they open. */
class ComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    ComboBoxLAF();
    ~ComboBoxLAF() override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    /** Places the box's text label left of the arrow and gives it its text colour. */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Colour boxColour;
    juce::Colour textColour;
};

/** The tempo box's outline: 1 px, or 2 px in the focused-outline colour while it is edited. */
class TextEditorLAF : public juce::LookAndFeel_V4
{
public:
    TextEditorLAF();
    ~TextEditorLAF() override;

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
};
