// The editor of the built Quellmark.vst3 in JUCE's VST3 host, in real windows: run under
// xvfb-run (see tests/vst3/CMakeLists.txt).

#include "HostedBundle.h"
#include "QuietXErrors.h"

int main (int argc, char** argv)
{
    installQuietXErrorHandler();
    return runBundleTests (argc, argv);
}
