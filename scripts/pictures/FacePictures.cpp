// Renders a face of Quellmark's editor off screen into a PNG file, as a host would show it a few
// seconds into a song: a made-up groove is processed block by block through the plug-in while
// the editor ticks every 5 ms of audio and paints about 60 times a second, so the meters show
// what the audio did. No display is needed.
//
//   QuellmarkPictures simple   docs/images/simple-face.png [scale]
//   QuellmarkPictures advanced advanced-face.png [scale]
//   QuellmarkPictures artwork  artwork.png [scale]     (the logo and the name on the panel colour)
//   QuellmarkPictures compare  before.png after.png [differences.png]
//
// compare counts the pixels of two pictures of the same size that differ, and those that differ
// by more than 8/255 in a channel; it fails (exit status 1) when these are more than 1 % of the
// pixels. The optional third file shows where: white for more than 8/255, grey for less.

#include "MusicSignal.h"

#include "BinaryData.h"
#include "engine/PluginProcessor.h"
#include "gui/PluginEditor.h"
#include "gui/lookandfeel/Palette.h"

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int samplesPerTick = 240; // 5 ms
constexpr int tickMs = 5;
constexpr int ticksPerPaint = 3;    // about 60 paints a second
constexpr double secondsOfAudio = 4.3;

/** Runs the timers of the editor's own components (the meters' peak hold, the tempo box) on the
    same audio clock as the editor's tick: a host's message loop would have fired them that often. */
void runComponentTimers (juce::Component& component, int elapsedMs, int stepMs)
{
    for (auto* child : component.getChildren())
    {
        if (auto* timer = dynamic_cast<juce::Timer*> (child))
        {
            const auto interval = timer->getTimerInterval();

            if (interval > 0 && elapsedMs / interval != (elapsedMs - stepMs) / interval)
                timer->timerCallback();
        }

        runComponentTimers (*child, elapsedMs, stepMs);
    }
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}

juce::Image renderFace (bool simple, float scale)
{
    OrvCompressorAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, 512);
    processor.prepareToPlay (sampleRate, 512);

    auto& simpleInterface = *processor.compressor.simpleInterfaceParam;
    simpleInterface.setValueNotifyingHost (simple ? 1.0f : 0.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& tick = dynamic_cast<juce::Timer&> (*editor);

    MusicSignal music (sampleRate);
    juce::AudioBuffer<float> block (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()),
                                    samplesPerTick);
    juce::MidiBuffer midi;
    juce::Image image;

    const auto ticks = (int) (secondsOfAudio * sampleRate / samplesPerTick);

    for (int i = 0; i < ticks; ++i)
    {
        block.clear();
        music.render (block, samplesPerTick);
        processor.processBlock (block, midi);
        tick.timerCallback();
        runComponentTimers (*editor, (i + 1) * tickMs, tickMs);

        if (i % ticksPerPaint == 0 || i == ticks - 1)
            image = editor->createComponentSnapshot (editor->getLocalBounds(), true, i == ticks - 1 ? scale : 1.0f);
    }

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    return image;
}

juce::Image renderArtwork (float scale)
{
    const int width = 520, height = 360;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (panelColour);

    auto logo = juce::Drawable::createFromImageData (BinaryData::orvLogoSVG_svg, (size_t) BinaryData::orvLogoSVG_svgSize);
    auto name = juce::Drawable::createFromImageData (BinaryData::Quellmark_svg_svg, (size_t) BinaryData::Quellmark_svg_svgSize);

    if (logo == nullptr || name == nullptr)
        return {};

    logo->replaceColour (juce::Colours::black, juce::Colours::white.withAlpha (0.8f));
    name->replaceColour (juce::Colours::white, juce::Colours::white.withAlpha (0.8f));

    // Large, then at the sizes the panels give them.
    logo->drawWithin (g, { 10.0f, 10.0f, 240.0f, 100.0f }, juce::RectanglePlacement::centred, 1.0f);
    name->drawWithin (g, { 260.0f, 10.0f, 250.0f, 100.0f }, juce::RectanglePlacement::centred, 1.0f);
    logo->drawWithin (g, { 8.0f, 130.0f, 84.0f, 21.0f }, juce::RectanglePlacement::xLeft, 1.0f);
    logo->drawWithin (g, { 12.0f, 170.0f, 193.0f, 21.0f }, juce::RectanglePlacement::xLeft, 1.0f);
    name->drawWithin (g, { 230.0f, 170.0f, 190.0f, 17.0f }, juce::RectanglePlacement::centred, 1.0f);
    name->drawWithin (g, { 10.0f, 220.0f, 500.0f, 130.0f }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}
/** The largest difference of two pixels in any channel (alpha included), 0 .. 255. */
int channelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

int compare (const juce::File& beforeFile, const juce::File& afterFile, const juce::File& differencesFile)
{
    constexpr int tolerance = 8;
    constexpr double allowedShare = 0.01;

    const auto before = juce::ImageFileFormat::loadFrom (beforeFile);
    const auto after = juce::ImageFileFormat::loadFrom (afterFile);

    if (! before.isValid() || ! after.isValid() || before.getBounds() != after.getBounds())
    {
        std::fprintf (stderr, "cannot compare: both pictures must load and have the same size\n");
        return 2;
    }

    juce::Image differences (juce::Image::RGB, before.getWidth(), before.getHeight(), true);
    int differing = 0, beyondTolerance = 0, largest = 0;

    for (int y = 0; y < before.getHeight(); ++y)
    {
        for (int x = 0; x < before.getWidth(); ++x)
        {
            const auto difference = channelDifference (before.getPixelAt (x, y), after.getPixelAt (x, y));
            largest = juce::jmax (largest, difference);

            if (difference > 0)
            {
                ++differing;
                differences.setPixelAt (x, y, juce::Colours::grey);
            }

            if (difference > tolerance)
            {
                ++beyondTolerance;
                differences.setPixelAt (x, y, juce::Colours::white);
            }
        }
    }

    const auto pixels = before.getWidth() * before.getHeight();
    const auto share = (double) beyondTolerance / (double) pixels;

    std::printf ("%d pixels: %d differ (%.3f %%), %d by more than %d/255 (%.3f %%, allowed %.0f %%); largest difference %d/255\n",
                 pixels, differing, 100.0 * differing / pixels, beyondTolerance, tolerance, 100.0 * share, 100.0 * allowedShare, largest);

    if (differencesFile != juce::File() && ! writePng (differences, differencesFile))
        std::fprintf (stderr, "could not write %s\n", differencesFile.getFullPathName().toRawUTF8());

    return share <= allowedShare ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceLibrary;

    const juce::String what = argc > 1 ? argv[1] : "";

    if (what == "compare" && argc >= 4)
    {
        const auto here = juce::File::getCurrentWorkingDirectory();
        return compare (here.getChildFile (argv[2]), here.getChildFile (argv[3]), argc > 4 ? here.getChildFile (argv[4]) : juce::File());
    }

    if (argc < 3 || ! (what == "simple" || what == "advanced" || what == "artwork"))
    {
        std::fprintf (stderr, "usage: %s simple|advanced|artwork <output.png> [scale]\n"
                              "       %s compare <before.png> <after.png> [differences.png]\n", argv[0], argv[0]);
        return 2;
    }

    const auto scale = argc > 3 ? juce::jlimit (0.25f, 8.0f, juce::String (argv[3]).getFloatValue()) : 1.0f;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);

    const auto image = what == "artwork" ? renderArtwork (scale) : renderFace (what == "simple", scale);

    if (! image.isValid() || ! writePng (image, file))
    {
        std::fprintf (stderr, "could not render or write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("%s: %d x %d\n", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    return 0;
}
