// Writes the seed corpus of the saved-state fuzz target into the folder given as argument: real
// states (a fresh instance, instances set away from their defaults) and every case of the unit
// tests' saved-state table that is not too large to be a useful seed.

#include "StateCases.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
constexpr size_t largestSeed = 16 * 1024;

int written = 0;

void write (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() > largestSeed)
        return;

    const auto safeName = juce::String (written).paddedLeft ('0', 3) + "-"
                        + name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-").substring (0, 48);

    if (! folder.getChildFile (safeName).replaceWithData (bytes.getData(), bytes.getSize()))
    {
        std::fprintf (stderr, "cannot write %s\n", folder.getChildFile (safeName).getFullPathName().toRawUTF8());
        std::exit (1);
    }

    ++written;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI library;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory())
        return 1;

    {
        OrvCompressorAudioProcessor fresh;
        write (folder, "fresh", statehelpers::stateOf (fresh));
    }

    for (int variant = 0; variant < 4; ++variant)
    {
        OrvCompressorAudioProcessor changed;
        statehelpers::setAllAwayFromDefaults (changed, variant);
        write (folder, "changed-" + juce::String (variant), statehelpers::stateOf (changed));
    }

    OrvCompressorAudioProcessor source;
    statehelpers::setAllAwayFromDefaults (source, 0);
    const auto state = statehelpers::stateOf (source);
    const auto text = statehelpers::textOf (state);

    for (const auto& c : statecases::badInputCases())
        write (folder, c.name, c.bytes (state, text));

    std::printf ("state corpus: %d seeds in %s\n", written, folder.getFullPathName().toRawUTF8());
    return 0;
}
