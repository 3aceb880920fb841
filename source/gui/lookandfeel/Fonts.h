#pragma once

#include <juce_graphics/juce_graphics.h>

/** The looks' font: "Tahoma" in the given style. Where Tahoma is not installed, the platform's
    default sans-serif in that same style, so that "Bold" stays bold rather than falling back to
    a regular face. Message thread. */
juce::Font lookFont (float height, const juce::String& style = "Bold");

/** Gives an existing font the looks' typeface and style, keeping its height. */
juce::Font withLookTypeface (juce::Font font, const juce::String& style = "Bold");

/** Whether a font family of this exact name is installed (the result is kept per name). */
bool isTypefaceInstalled (const juce::String& familyName);
