#pragma once

#include <cstdint>
#include <cstring>

/** Whether every sample is a finite number (no NaN, no infinity). One pass without an early
    exit over the samples' exponent bits, which the compiler turns into vector operations. */
inline bool allFinite (const float* samples, int numSamples) noexcept
{
    constexpr std::uint32_t exponentBits = 0x7f800000u;
    std::uint32_t nonFinite = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof bits);
        nonFinite |= (bits & exponentBits) == exponentBits ? 1u : 0u;
    }

    return nonFinite == 0;
}
