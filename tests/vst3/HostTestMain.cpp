#include "HostedBundle.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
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
