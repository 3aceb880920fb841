#pragma once

// What the bit-for-bit tests of the signal path share: a float's bits, the instruction sets
// this CPU can run, and a set put in force for the length of a scope.

#include "engine/dsp/InstructionSets.h"

#include <cstdint>
#include <cstring>
#include <vector>

inline std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

/** Every set this CPU and OS can run, the scalar code first. */
inline std::vector<InstructionSet> setsOfThisCpu()
{
    std::vector<InstructionSet> sets;

    for (auto set : { InstructionSet::scalar, InstructionSet::sse2, InstructionSet::avx2, InstructionSet::avx512 })
        if (InstructionSets::cpuSupports (set))
            sets.push_back (set);

    return sets;
}

/** Puts the set in force back that was in force when the scope began; given a set, puts that
    one in force meanwhile. */
struct ScopedSetInForce
{
    ScopedSetInForce() = default;
    explicit ScopedSetInForce (InstructionSet set) { InstructionSets::putInForce (set); }
    ~ScopedSetInForce() { InstructionSets::putInForce (previous); }

    ScopedSetInForce (const ScopedSetInForce&) = delete;
    ScopedSetInForce& operator= (const ScopedSetInForce&) = delete;

    const InstructionSet previous = InstructionSets::inForce();
};
