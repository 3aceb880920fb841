// Compares each decibel kernel with its scalar expression over all 2^32 float inputs, for every
// instruction set this CPU offers, with denormals as IEEE has them and again in the
// denormals-are-zero / flush-to-zero mode that processBlock runs in. Not part of the tests
// (it takes minutes): run it by hand after changing a kernel.
//
//   QuellmarkKernelCheck [--threads N] [--only KERNEL[,KERNEL...]] [--write-cases FILE]
//
// The kernels are levels, gains, curve and targets; all by default.
//
// --write-cases writes, for the two transcendental kernels, the inputs whose library result
// lies closest to the midpoint between two floats, as a table for the unit tests.

#include "engine/dsp/DecibelKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace DecibelKernels;

// There are 2^32 bit patterns, so every float is an input, including NaNs, infinities and both
// zeros.
constexpr std::uint64_t allInputs = std::uint64_t (1) << 32;
// 65536 inputs per chunk; 2^32 is an exact multiple of this, so no chunk is partial.
constexpr int chunkSize = 1 << 16;
// How many near-midpoint inputs each table keeps.
constexpr int closestKept = 96;

// memcpy reinterprets the bits without breaking C++'s aliasing rules.
float floatFromBits (std::uint32_t bits)
{
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// The settings of the curve checks: a typical soft knee and floor.
const CurveSettings curveSettings { -30.0f, 3.0f, 6.0f, -0.75f, -60.0f };

// A kernel's block output must equal its reference bit for bit. The int that block returns is
// summed as "deferred" and printed under "to library".
struct Kernel
{
    const char* name;
    std::function<float (float)> reference;
    std::function<int (InstructionSet, const float*, float*, int)> block;

    // The double-precision library value that the reference rounds to float, for the table of
    // inputs close to a rounding boundary (null where there is none).
    std::function<double (float)> libraryValue;
};

// Only levels and gains get a library value, log10|x| and 10^(r*0.05) in double; curve and targets
// pass nullptr and so produce no table.
std::vector<Kernel> allKernels()
{
    return {
        { "levels",
          levelDb,
          [] (InstructionSet set, const float* in, float* out, int n) { return levelsDb (set, in, out, n); },
          [] (float x) { return std::log10 ((double) std::abs (x)); } },
        { "gains",
          gainFromDb,
          [] (InstructionSet set, const float* in, float* out, int n) { return gainsFromDb (set, in, out, n); },
          [] (float r) { return std::pow (10.0, (double) (r * 0.05f)); } },
        { "curve",
          [] (float level) { return curveTarget (level, curveSettings); },
          [] (InstructionSet set, const float* in, float* out, int n) { return curveTargets (set, in, out, n, curveSettings); },
          nullptr },
        { "targets",
          [] (float x) { return curveTarget (levelDb (x), curveSettings); },
          [] (InstructionSet set, const float* in, float* out, int n) { return targetsFromSamples (set, in, out, n, curveSettings); },
          nullptr },
    };
}

/** How far a double lies from the midpoint between the two floats around it, in units of the
    double's last place; meaningful for values in the normal float range. */
std::uint64_t distanceFromMidpoint (double value)
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    // A double has 52 fraction bits and a float 23, so the low 29 bits are what rounding to float
    // drops, and 2^28 is their midpoint. Low bits of exactly 2^28 give 0; low bits of 0 (an exact
    // float) give 2^28.
    const auto low = (std::int64_t) (bits & ((std::uint64_t (1) << 29) - 1));
    const auto distance = low - (std::int64_t (1) << 28);
    return (std::uint64_t) (distance < 0 ? -distance : distance);
}

bool inNormalFloatRange (double value)
{
    // Values below FLT_MIN or above FLT_MAX are left out, since the 29-bit measure holds only for
    // normal floats.
    const double magnitude = std::abs (value);
    return magnitude >= (double) FLT_MIN && magnitude <= (double) FLT_MAX;
}

struct Close
{
    std::uint64_t distance;
    std::uint32_t input;
    // Ties are broken by input bits, making the order total. The best 96 are then the same
    // whatever order the threads offer them in.
    bool operator< (const Close& other) const { return distance != other.distance ? distance < other.distance : input < other.input; }
};

// Per-set totals shared by all workers: the counters are atomic, and firstMismatches is guarded by
// its mutex.
struct Result
{
    std::atomic<std::uint64_t> mismatches { 0 };
    std::atomic<std::uint64_t> deferred { 0 };
    std::atomic<std::uint64_t> nanoseconds { 0 };
    std::mutex firstMismatchesLock;
    std::vector<std::uint32_t> firstMismatches;
};

// What the workers of one kernel in one denormal mode share.
struct Run
{
    const Kernel& kernel;
    bool denormalsAreZero;
    std::vector<InstructionSet> sets;
    std::vector<Result> results; // one per set, then the reference's time in the last
    std::mutex closestLock;
    std::vector<Close> closest;

    Run (const Kernel& k, bool daz, std::vector<InstructionSet> s)
        : kernel (k), denormalsAreZero (daz), sets (std::move (s)), results (sets.size() + 1)
    {
    }
};

// Kept as a max-heap, so front is the worst kept candidate. When full, a candidate replaces it
// only if smaller: distance 5 displaces a front of 9, but not one of 3.
void keepClosest (std::vector<Close>& kept, Close candidate)
{
    if ((int) kept.size() < closestKept)
    {
        kept.push_back (candidate);
        std::push_heap (kept.begin(), kept.end());
    }
    else if (candidate < kept.front())
    {
        std::pop_heap (kept.begin(), kept.end());
        kept.back() = candidate;
        std::push_heap (kept.begin(), kept.end());
    }
}

// Claims chunks until all inputs are taken. For each chunk it computes the scalar reference, then
// each set's block output, and compares them bit for bit.
void work (Run& run, std::atomic<std::uint64_t>& nextChunk)
{
    // The denormal mode is per thread, so each worker sets its own for its whole lifetime.
    std::unique_ptr<juce::ScopedNoDenormals> noDenormals;

    if (run.denormalsAreZero)
        noDenormals = std::make_unique<juce::ScopedNoDenormals>();

    // actual has one spare float so that outputs shifted by one still fit chunkSize values.
    std::vector<float> input (chunkSize), expected (chunkSize), actual (chunkSize + 1);
    std::vector<Close> closest;
    using Clock = std::chrono::steady_clock;

    for (;;)
    {
        // fetch_add gives each chunk to exactly one thread. Each thread stops at its first chunk
        // number of 65536 or more.
        const auto chunk = nextChunk.fetch_add (1);
        const auto first = chunk * (std::uint64_t) chunkSize;

        if (first >= allInputs)
            break;

        for (int i = 0; i < chunkSize; ++i)
            input[(size_t) i] = floatFromBits ((std::uint32_t) (first + (std::uint64_t) i));

        auto start = Clock::now();

        for (int i = 0; i < chunkSize; ++i)
            expected[(size_t) i] = run.kernel.reference (input[(size_t) i]);

        // Reference time goes into the extra last Result and is reported as the scalar cost.
        run.results.back().nanoseconds += (std::uint64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - start).count();

        // Candidates come only from the IEEE run, so each input is considered once per kernel;
        // each thread keeps its own best 96.
        if (run.kernel.libraryValue != nullptr && ! run.denormalsAreZero)
        {
            for (int i = 0; i < chunkSize; ++i)
            {
                const double value = run.kernel.libraryValue (input[(size_t) i]);

                if (inNormalFloatRange (value))
                    keepClosest (closest, { distanceFromMidpoint (value), bitsOf (input[(size_t) i]) });
            }
        }

        for (size_t s = 0; s < run.sets.size(); ++s)
        {
            auto& result = run.results[s];

            // Odd chunks write one float off alignment, so both alignments are covered.
            float* out = actual.data() + (chunk & 1);

            start = Clock::now();
            result.deferred += (std::uint64_t) run.kernel.block (run.sets[s], input.data(), out, chunkSize);
            result.nanoseconds += (std::uint64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - start).count();

            // Comparing bits makes NaNs with equal bits match and +0 and -0 differ. The
            // whole-chunk memcmp skips the element loop in the usual all-equal case.
            if (std::memcmp (out, expected.data(), sizeof (float) * chunkSize) == 0)
                continue;

            for (int i = 0; i < chunkSize; ++i)
            {
                if (bitsOf (out[i]) != bitsOf (expected[(size_t) i]))
                {
                    ++result.mismatches;
                    // The lock is taken only on a mismatch. At most 8 inputs are recorded across
                    // all threads, and which 8 depends on thread timing.
                    const std::lock_guard<std::mutex> lock (result.firstMismatchesLock);

                    if (result.firstMismatches.size() < 8)
                        result.firstMismatches.push_back (bitsOf (input[(size_t) i]));
                }
            }
        }
    }

    // Each thread merges once. Because every thread kept its own best 96, the merged heap holds
    // the best 96 overall.
    const std::lock_guard<std::mutex> lock (run.closestLock);

    for (const auto& c : closest)
        keepClosest (run.closest, c);
}

// Writes a header with one NearMidpoint array per table, sorted closest first. If the file cannot
// be opened it reports to stderr and writes nothing.
void writeCases (const std::string& path, const std::vector<std::pair<std::string, std::vector<Close>>>& tables)
{
    auto* file = std::fopen (path.c_str(), "w");

    if (file == nullptr)
    {
        std::fprintf (stderr, "cannot write %s\n", path.c_str());
        return;
    }

    std::fprintf (file, "// Written by QuellmarkKernelCheck --write-cases: the float inputs (as bits) whose\n"
                        "// double-precision library result lies closest to the midpoint between two floats,\n"
                        "// closest first, with that distance in units of the double's last place.\n\n"
                        "#pragma once\n\n#include <cstdint>\n\n");

    std::fprintf (file, "struct NearMidpoint\n{\n    std::uint32_t inputBits;\n    std::uint32_t distance;\n};\n\n");

    for (const auto& [name, cases] : tables)
    {
        auto sorted = cases;
        std::sort (sorted.begin(), sorted.end());

        std::fprintf (file, "constexpr NearMidpoint %sNearMidpoint[] = {\n", name.c_str());

        for (const auto& c : sorted)
            std::fprintf (file, "    { 0x%08xu, %uu }, // %.9g\n", c.input, (unsigned) c.distance, (double) floatFromBits (c.input));

        std::fprintf (file, "};\n\n");
    }

    std::fclose (file);
}
} // namespace

int main (int argc, char** argv)
{
    int threads = 4;
    std::string only, casesPath;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];

        // A missing value or an unknown argument prints the usage and returns 2. --threads below
        // 1, or non-numeric (which atoi reads as 0), becomes 1.
        if (argument == "--threads" && i + 1 < argc)
            threads = std::max (1, std::atoi (argv[++i]));
        else if (argument == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (argument == "--write-cases" && i + 1 < argc)
            casesPath = argv[++i];
        else
        {
            std::fprintf (stderr, "usage: %s [--threads N] [--only levels,gains,curve,targets] [--write-cases FILE]\n", argv[0]);
            return 2;
        }
    }

    std::vector<InstructionSet> sets;

    // Only sets the CPU reports are checked; scalar is not among them.
    for (auto set : { InstructionSet::sse2, InstructionSet::avx2, InstructionSet::avx512 })
    {
        if (InstructionSets::cpuSupports (set))
            sets.push_back (set);
        else
            std::printf ("%s: not available on this CPU, not checked\n", InstructionSets::nameOf (set));
    }

    std::printf ("all 2^32 inputs, %d threads; chosen instruction set: %s\n\n", threads, InstructionSets::nameOf (InstructionSets::inForce()));
    std::printf ("%-8s %-14s %-8s %12s %12s %14s %14s\n", "kernel", "denormals", "set", "mismatches", "to library", "kernel ns/in", "scalar ns/in");

    bool allEqual = true;
    std::vector<std::pair<std::string, std::vector<Close>>> tables;
    const auto started = std::chrono::steady_clock::now();

    for (const auto& kernel : allKernels())
    {
        // Wrapping both the list and the name in commas matches whole names only.
        if (! only.empty() && ("," + only + ",").find (std::string (",") + kernel.name + ",") == std::string::npos)
            continue;

        // Each kernel runs twice, IEEE first and then flushed, each time with a fresh Run and
        // chunk counter.
        for (const bool daz : { false, true })
        {
            Run run (kernel, daz, sets);
            std::atomic<std::uint64_t> nextChunk { 0 };
            std::vector<std::thread> workers;

            // Workers hold run and nextChunk by reference; the joins below keep both alive long
            // enough.
            for (int t = 0; t < threads; ++t)
                workers.emplace_back ([&] { work (run, nextChunk); });

            for (auto& worker : workers)
                worker.join();

            // Time is summed over all threads, so ns per input is CPU time per input, not wall
            // time.
            const double perInput = 1.0 / (double) allInputs;

            for (size_t s = 0; s < sets.size(); ++s)
            {
                auto& result = run.results[s];
                allEqual = allEqual && result.mismatches == 0;

                std::printf ("%-8s %-14s %-8s %12llu %12llu %14.3f %14.3f\n",
                             kernel.name,
                             daz ? "are zero" : "IEEE",
                             InstructionSets::nameOf (sets[s]),
                             (unsigned long long) result.mismatches.load(),
                             (unsigned long long) result.deferred.load(),
                             (double) result.nanoseconds.load() * perInput,
                             (double) run.results.back().nanoseconds.load() * perInput);

                // Mismatches are recomputed on this thread in the run's denormal mode, so the
                // printed values are those the workers compared.
                const std::unique_ptr<juce::ScopedNoDenormals> sameMode (daz ? new juce::ScopedNoDenormals() : nullptr);

                for (auto bits : result.firstMismatches)
                {
                    const auto x = floatFromBits (bits);
                    float out = 0.0f;
                    kernel.block (sets[s], &x, &out, 1);
                    std::printf ("    input 0x%08x (%.9g): kernel %.9g (0x%08x), scalar %.9g (0x%08x)\n",
                                 bits, (double) x, (double) out, bitsOf (out), (double) kernel.reference (x), bitsOf (kernel.reference (x)));
                }
            }

            std::fflush (stdout);

            // Tables come only from IEEE runs of kernels that have a library value.
            if (! daz && kernel.libraryValue != nullptr)
                tables.emplace_back (kernel.name, run.closest);
        }
    }

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    std::printf ("\n%s in %.0f s\n", allEqual ? "all equal bit for bit" : "MISMATCHES FOUND", seconds);

    if (! casesPath.empty())
        writeCases (casesPath, tables);

    // Returns 0 only if every set matched every input in both modes.
    return allEqual ? 0 : 1;
}
