#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's colours. Where a colour is a framework colour brightened or darkened, the value
// here is what juce::Colour::brighter / darker gives for it, so every surface shows the same ARGB.

/** Gold accent: knob pointers, dragged slider fills, the power symbol, "on" outlines. */
inline const juce::Colour accentColour { 0xffbaa680 };
/** Knobs, sliders and buttons of a disabled component. */
inline const juce::Colour disabledColour { 0xff504b43 };
/** Panel backgrounds; black.brighter (0.1f). */
inline const juce::Colour panelColour { 0xff171717 };
/** Knob bodies, slider tracks, combo boxes, unlit level segments; black.brighter (0.2f). */
inline const juce::Colour controlColour { 0xff2a2a2a };
/** Knob texts, combo-box text, linear slider labels; grey.brighter (0.1f). */
inline const juce::Colour labelColour { 0xff8b8b8b };
/** Text of the auto toggles, focused outline of the tempo box; grey.brighter (0.5f). */
inline const juce::Colour buttonTextColour { 0xffaaaaaa };
/** "On" text of the text-only toggles; grey.brighter (0.7f). */
inline const juce::Colour activeTextColour { 0xffb4b4b4 };
/** The histogram's gain-reduction curve. */
inline const juce::Colour reductionRedColour { 0xffc43b3c };
/** Bottom and top of the level segments' gradient. */
inline const juce::Colour levelLowColour { 0xff86bb13 };
inline const juce::Colour levelHighColour { 0xffe1fa8b };
/** Lit and unlit gain-reduction segments. */
inline const juce::Colour reductionSegmentColour { 0xffec4749 };
inline const juce::Colour reductionUnlitColour { 0xff431414 };
/** The arc meter: its value band runs from the start to the end colour over its track. */
inline const juce::Colour arcStartColour { 0xff597c0c };
inline const juce::Colour arcEndColour { 0xff96a65c };
inline const juce::Colour arcTrackColour { 0xff3d3933 };
