#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Gui
{
/** Whether the component's window is one it can be seen in: the component and its parents are
    visible, and the window is shown, neither minimised nor hidden with a window around it. A
    host may hide its plug-in window (as Ardour does when it "closes" one) while the plug-in's
    view stays attached, so that on Linux the plug-in's own X window stays mapped inside an
    unmapped one: there only the X server knows, and asking it is a round trip that takes
    tens of microseconds.

    A component that is on no window at all counts as viewable: it can be painted on request
    into an image. Message thread. */
bool isInViewableWindow (juce::Component& component);
} // namespace Gui
