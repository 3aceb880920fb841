#pragma once

// For the test programs that open real windows under xvfb-run.

#include <dlfcn.h>

/** Xlib's default error handler exits the process. Under a bare X server (no window manager)
    JUCE's windows raise harmless errors such as BadAtom; a JUCEApplication installs a quiet
    handler, a console program must install its own, before JUCE opens the display. */
inline void installQuietXErrorHandler()
{
    using XErrorHandlerFunction = int (*) (void* display, void* event);
    const XErrorHandlerFunction ignoreXError = [] (void*, void*) { return 0; };

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto* setHandler = reinterpret_cast<XErrorHandlerFunction (*) (XErrorHandlerFunction)> (dlsym (x11, "XSetErrorHandler")))
            setHandler (ignoreXError);
}
