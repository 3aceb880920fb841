// Sends raw Xlib requests on the display JUCE's window system already opened, so tests can create,
// map, unmap and destroy windows behind JUCE's back and find a component's own window. Every
// request goes through one helper that takes JUCE's X lock and syncs afterwards, so each call
// returns only once the server has handled it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "XWindows.h"

namespace XWindows
{
namespace
{
// Runs the request and then xSync with False, which keeps queued events instead of discarding
// them; the lock is released only after the sync, when the function returns.
template <typename Request>
auto onTheDisplay (Request&& request)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto& x = *juce::X11Symbols::getInstance();
    const auto result = request (x, display);
    x.xSync (display, False);
    return result;
}
} // namespace

unsigned long createWindow (juce::Rectangle<int> bounds)
{
    return onTheDisplay ([&] (juce::X11Symbols& x, ::Display* display)
    {
        XSetWindowAttributes attributes {};
        const auto window = x.xCreateWindow (display, x.xDefaultRootWindow (display), bounds.getX(), bounds.getY(),
                                             (unsigned int) bounds.getWidth(), (unsigned int) bounds.getHeight(), 0,
                                             CopyFromParent, InputOutput, nullptr, CWBackPixel, &attributes);
        x.xMapWindow (display, window);
        return (unsigned long) window;
    });
}

void destroyWindow (unsigned long window)
{
    onTheDisplay ([&] (juce::X11Symbols& x, ::Display* display) { x.xDestroyWindow (display, (::Window) window); return 0; });
}

void mapWindow (unsigned long window)
{
    onTheDisplay ([&] (juce::X11Symbols& x, ::Display* display) { x.xMapWindow (display, (::Window) window); return 0; });
}

void unmapWindow (unsigned long window)
{
    onTheDisplay ([&] (juce::X11Symbols& x, ::Display* display) { x.xUnmapWindow (display, (::Window) window); return 0; });
}

void sync()
{
    onTheDisplay ([] (juce::X11Symbols&, ::Display*) { return 0; });
}

unsigned long windowOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    // Gives 0 when the component has no peer, for instance before it is added to the desktop.
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}
} // namespace XWindows
