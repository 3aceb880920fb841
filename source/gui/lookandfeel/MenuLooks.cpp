#include "gui/lookandfeel/MenuLooks.h"

#include "gui/lookandfeel/Fonts.h"
#include "gui/lookandfeel/Palette.h"

ComboBoxLAF::ComboBoxLAF() : boxColour (controlColour), textColour (labelColour) {}
ComboBoxLAF::~ComboBoxLAF() = default;

TextEditorLAF::TextEditorLAF() = default;
TextEditorLAF::~TextEditorLAF() = default;
