#pragma once

#include <juce_graphics/juce_graphics.h>

/** The looks' font: "Tahoma" in the given style.

    Where Tahoma is not installed, a face of DejaVu Sans Condensed compiled into the plug-in: its
    Bold for a bold style and its Book for any other (it has no italics). It sets text in Tahoma's
    widths within about 1 %, so the labels keep the room they were laid out for, and every such
    system shows the same face whatever fonts it has. A build without those faces (Windows, where
    Tahoma is part of the system) falls back to the platform's default sans-serif in that style.
    Message thread. */
juce::Font lookFont (float height, const juce::String& style = "Bold");

/** Gives an existing font the looks' typeface and style, keeping its height, horizontal scale and
    kerning. */
juce::Font withLookTypeface (juce::Font font, const juce::String& style = "Bold");

/** The font of the texts that are set at a height only: the framework's default typeface, or
    where Tahoma is missing the embedded Book face, so that those texts too look the same on every
    such system. Message thread. */
juce::Font plainFont (float height);

/** Gives an existing font the typeface of plainFont (the embedded Bold face for a bold font),
    keeping its height, horizontal scale and kerning; where Tahoma is installed it stays as it is. */
juce::Font withPlainTypeface (juce::Font font);

/** The DejaVu Sans Condensed faces compiled into the plug-in, Bold or Book; null in a build
    without them. Made once, on first use. */
juce::Typeface::Ptr embeddedTypeface (bool bold);

/** Whether a font family of this exact name is installed (the result is kept per name). */
bool isTypefaceInstalled (const juce::String& familyName);
