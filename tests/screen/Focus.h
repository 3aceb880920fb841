#pragma once

// Keyboard focus in real windows: the window system passes it on through the message loop.

#include "MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives the component the keyboard focus, waiting for the window system to pass it on (a
    component asking before its window has the system's focus is passed over when the window
    gets it). */
inline bool focus (juce::Component& c)
{
    for (int attempt = 0; attempt < 20 && ! c.hasKeyboardFocus (true); ++attempt)
    {
        if (auto* top = c.getTopLevelComponent())
            top->toFront (true);

        c.grabKeyboardFocus();
        runMessageLoopFor (50);
    }

    return c.hasKeyboardFocus (true);
}

/** Brings the component's window to the front and waits until it has the system's focus. */
inline bool focusWindow (juce::Component& c)
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (auto* peer = c.getPeer(); peer != nullptr && peer->isFocused())
            return true;

        if (auto* top = c.getTopLevelComponent())
            top->toFront (true);

        runMessageLoopFor (50);
    }

    return false;
}
