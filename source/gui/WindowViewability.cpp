// Linux: the X headers come with JUCE's own X11 interfaces (the display JUCE opened and the
// functions it loaded), which this file alone asks for.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "gui/WindowViewability.h"

#if JUCE_WINDOWS
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

namespace Gui
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
/** True unless the X server says that the window or one of its ancestors is unmapped (which is
    also what a window manager does to a minimised window). */
bool isMappedWithItsAncestors (void* nativeHandle)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr || nativeHandle == nullptr)
        return true;

    XWindowAttributes attributes {};
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) (juce::pointer_sized_uint) nativeHandle, &attributes) == 0)
        return true;

    return attributes.map_state == IsViewable;
}
#endif
} // namespace

bool isInViewableWindow (juce::Component& component)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return true;

    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

   #if JUCE_LINUX || JUCE_BSD
    return isMappedWithItsAncestors (peer->getNativeHandle());
   #elif JUCE_WINDOWS
    // Visible with all its parents, and the top-level window not minimised.
    const auto window = (HWND) peer->getNativeHandle();
    return IsWindowVisible (window) && ! IsIconic (GetAncestor (window, GA_ROOT));
   #else
    return ! peer->isMinimised();
   #endif
}
} // namespace Gui
