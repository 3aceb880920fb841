// The built Quellmark.vst3 against x42-darc (x42-comp, the stereo dynamic compressor of Debian's
// x42-plugins, LV2), the fastest compressor packaged for Debian, as a minimal host runs them: the
// same 60 s of music-like audio in 512-sample stereo blocks at 48 kHz through each, in
// repetitions that alternate which one goes first. Each side's cost is the CPU time of this
// thread over a whole pass (the host's copy of each block into the plug-in's buffers included,
// the same for both), per second of audio. Quellmark runs Setting A of the speed benchmarks: the
// advanced interface at the base rate, threshold -30 dB, everything else at its default; darc
// runs with the same threshold, attack and release.
//
//   QuellmarkPeerBenchmark <path of Quellmark.vst3> [repetitions] [target]
//
// It prints each repetition's costs and ratio, then the medians, the median of the paired
// ratios with their range, and PASS or FAIL against the target (at most 0.50 by default).

#include "MusicLikeSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lilv/lilv.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = Bench::sampleRate;
constexpr float thresholdDb = -30.0f;
constexpr float attackSeconds = 0.001f; // the advanced interface's defaults: 1 ms, 100 ms
constexpr float releaseSeconds = 0.1f;

const char* const darcUri = "http://gareus.org/oss/lv2/darc#stereo";

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

//==============================================================================
/** Quellmark.vst3 through JUCE's VST3 hosting. */
class Quellmark
{
public:
    explicit Quellmark (const juce::String& bundlePath)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundlePath);

        if (types.size() != 1)
            return;

        juce::String error;
        instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

        if (instance == nullptr)
        {
            std::fprintf (stderr, "Quellmark: %s\n", error.toRawUTF8());
            return;
        }

        // Setting A: the advanced interface, threshold -30 dB, the base rate.
        setPlain ("simpleInterface", 0.0f);
        setPlain ("Threshold", thresholdDb);
        setPlain ("Oversampling", 0.0f);

        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        buffer.setSize (juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), blockSize);
        buffer.clear();
    }

    bool isReady() const { return instance != nullptr; }

    void process (const juce::AudioBuffer<float>& input, int start)
    {
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, input, channel, start, blockSize);

        instance->processBlock (buffer, midi);
    }

private:
    void setPlain (const char* name, float value)
    {
        for (auto* parameter : instance->getParameters())
        {
            if (parameter->getName (100) != name)
                continue;

            // The hosted parameter's range is normalised: find the plain value by its text.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const float normalised = ranged != nullptr ? ranged->convertTo0to1 (value) : parameter->getValueForText (juce::String (value));
            parameter->setValueNotifyingHost (normalised);
            return;
        }

        std::fprintf (stderr, "Quellmark: no parameter named %s\n", name);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

//==============================================================================
/** x42-darc through lilv. */
class Darc
{
public:
    Darc()
    {
        world = lilv_world_new();
        lilv_world_load_all (world);

        auto* uri = lilv_new_uri (world, darcUri);
        const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);

        if (plugin == nullptr)
            return;

        instance = lilv_plugin_instantiate (plugin, sampleRate, nullptr);

        if (instance == nullptr)
            return;

        // Every control port at its default, then the settings; audio ports in order, inputs
        // then outputs, left then right.
        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        controls.assign (numPorts, 0.0f);
        std::vector<float> defaults (numPorts, 0.0f);
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

        auto* audioClass = lilv_new_uri (world, LILV_URI_AUDIO_PORT);
        auto* inputClass = lilv_new_uri (world, LILV_URI_INPUT_PORT);
        auto* controlClass = lilv_new_uri (world, LILV_URI_CONTROL_PORT);
        int inputs = 0, outputs = 0;

        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);

            if (lilv_port_is_a (plugin, port, audioClass))
            {
                const bool isInput = lilv_port_is_a (plugin, port, inputClass);
                auto& count = isInput ? inputs : outputs;
                auto& channels = isInput ? in : out;

                if (count < 2)
                    lilv_instance_connect_port (instance, index, channels[(size_t) count].data());

                ++count;
            }
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                const juce::String symbol (lilv_node_as_string (lilv_port_get_symbol (plugin, port)));
                controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];

                if (symbol == "threshold")
                    controls[index] = thresholdDb;
                else if (symbol == "attack")
                    controls[index] = attackSeconds;
                else if (symbol == "release")
                    controls[index] = releaseSeconds;

                lilv_instance_connect_port (instance, index, &controls[index]);
            }
        }

        lilv_node_free (audioClass);
        lilv_node_free (inputClass);
        lilv_node_free (controlClass);

        if (inputs != 2 || outputs != 2)
        {
            lilv_instance_free (instance);
            instance = nullptr;
            return;
        }

        lilv_instance_activate (instance);
    }

    ~Darc()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }

        lilv_world_free (world);
    }

    bool isReady() const { return instance != nullptr; }

    void process (const juce::AudioBuffer<float>& input, int start)
    {
        for (int channel = 0; channel < 2; ++channel)
            std::copy_n (input.getReadPointer (channel, start), blockSize, in[(size_t) channel].data());

        lilv_instance_run (instance, blockSize);
    }

private:
    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::array<std::array<float, blockSize>, 2> in {}, out {};
};

/** One pass of the whole signal; the CPU time per second of audio, in microseconds. */
template <typename Plugin>
double pass (Plugin& plugin, const juce::AudioBuffer<float>& signal)
{
    const int numBlocks = signal.getNumSamples() / blockSize;
    const double start = threadCpuSeconds();

    for (int block = 0; block < numBlocks; ++block)
        plugin.process (signal, block * blockSize);

    const double seconds = threadCpuSeconds() - start;
    return seconds * 1.0e6 / ((double) numBlocks * blockSize / sampleRate);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <Quellmark.vst3> [repetitions (11)] [target ratio (0.50)]\n", argv[0]);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceLibrary;
    const int repetitions = argc > 2 ? std::max (1, std::atoi (argv[2])) : 11;
    const double target = argc > 3 ? std::atof (argv[3]) : 0.5;

    Quellmark quellmark { juce::String (argv[1]) };
    Darc darc;

    if (! quellmark.isReady() || ! darc.isReady())
    {
        std::fprintf (stderr, "%s could not be loaded\n", quellmark.isReady() ? "x42-darc (x42-plugins)" : argv[1]);
        return 1;
    }

    const auto& signal = Bench::musicLikeSignal();

    // One pass each first, so that caches, page tables and both plug-ins' states are warm.
    pass (quellmark, signal);
    pass (darc, signal);

    std::vector<double> ours, theirs, ratios;
    std::printf ("CPU time per second of audio (us), %d-sample stereo blocks at %.0f Hz, %.0f s of music:\n",
                 blockSize, sampleRate, (double) signal.getNumSamples() / sampleRate);

    for (int repetition = 0; repetition < repetitions; ++repetition)
    {
        double q, d;

        if (repetition % 2 == 0)
        {
            q = pass (quellmark, signal);
            d = pass (darc, signal);
        }
        else
        {
            d = pass (darc, signal);
            q = pass (quellmark, signal);
        }

        ours.push_back (q);
        theirs.push_back (d);
        ratios.push_back (q / d);
        std::printf ("  %2d  Quellmark %7.1f  x42-darc %7.1f  ratio %.3f\n", repetition + 1, q, d, q / d);
    }

    const double ratio = median (ratios);
    std::printf ("Median: Quellmark %.1f us, x42-darc %.1f us per second of audio\n", median (ours), median (theirs));
    std::printf ("%s  %.3f (target <= %.2f), paired repetitions %.3f .. %.3f\n", ratio <= target ? "PASS" : "FAIL", ratio, target,
                 *std::min_element (ratios.begin(), ratios.end()), *std::max_element (ratios.begin(), ratios.end()));
    return 0;
}
