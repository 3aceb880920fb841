#pragma once

// Plain X windows and their mapping, on JUCE's own display, for the tests of windows that are
// hidden behind JUCE's back. (The X headers stay in XWindows.cpp: their macros clash with names
// in JUCE and GoogleTest.)

#include <juce_gui_basics/juce_gui_basics.h>

namespace XWindows
{
/** A mapped top-level window of the root, as another client (a host) would make one. */
unsigned long createWindow (juce::Rectangle<int> bounds);
void destroyWindow (unsigned long window);

/** Maps or unmaps the window, as a window manager or a host does, and waits for the server. */
void mapWindow (unsigned long window);
void unmapWindow (unsigned long window);

/** The X window of the component's peer. */
unsigned long windowOf (juce::Component& component);

/** Waits until the X server has done all that JUCE asked of it (JUCE does not flush its
    requests after, for instance, hiding a window). */
void sync();
} // namespace XWindows
