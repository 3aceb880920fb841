// Tests of the editor on a real screen: windows, focus, popup menus and repaint rhythm. They
// run under xvfb-run (see tests/screen/CMakeLists.txt).

#include "QuietXErrors.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    installQuietXErrorHandler();

    const juce::ScopedJuceInitialiser_GUI juceLibrary;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
