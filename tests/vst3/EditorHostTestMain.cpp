// The editor of the built Quellmark.vst3 in JUCE's VST3 host, in real windows: run under
// xvfb-run (see tests/vst3/CMakeLists.txt).

#include "HostedBundle.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
// Xlib's default error handler exits the process. Under a bare X server (no window manager)
// JUCE's windows raise harmless errors such as BadAtom; a JUCEApplication installs a quiet
// handler, a console program must install its own.
using XErrorHandlerFunction = int (*) (void* display, void* event);

int ignoreXError (void*, void*) { return 0; }

void installQuietXErrorHandler()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto* setHandler = reinterpret_cast<XErrorHandlerFunction (*) (XErrorHandlerFunction)> (dlsym (x11, "XSetErrorHandler")))
            setHandler (ignoreXError);
}
} // namespace

int main (int argc, char** argv)
{
    installQuietXErrorHandler();

    const juce::ScopedJuceInitialiser_GUI juceLibrary;
    testing::InitGoogleTest (&argc, argv);

    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <path of Quellmark.vst3>\n", argv[0]);
        return 2;
    }

    bundlePath = argv[1];
    return RUN_ALL_TESTS();
}
