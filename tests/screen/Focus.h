#pragma once

// Keyboard focus in real windows: the window system passes it on through the message loop.

#include "MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Brings the component's window to the front until it has the system's keyboard focus, then
    lets the focus events that are still under way arrive. */
inline bool focusWindow (juce::Component& c)
{
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        if (auto* peer = c.getPeer(); peer != nullptr && peer->isFocused())
        {
            runMessageLoopFor (150);
            return peer->isFocused();
        }

        if (auto* top = c.getTopLevelComponent(); top != nullptr && attempt % 10 == 0)
            top->toFront (true);

        runMessageLoopFor (50);
    }

    return false;
}

/** Gives the component the keyboard focus once its window has the system's focus (a component
    asking before that is passed over when the window gets it), and checks that it keeps it. */
inline bool focus (juce::Component& c)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        focusWindow (c);
        c.grabKeyboardFocus();
        runMessageLoopFor (150);

        if (c.hasKeyboardFocus (true))
            return true;
    }

    return false;
}
