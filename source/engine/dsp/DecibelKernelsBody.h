#pragma once

// Internal to the decibel kernels: the block algorithms, written once over a vector type V and
// included by each instruction set's translation unit, which defines V first. Everything here
// has internal linkage, so each translation unit keeps its own copy compiled for its
// instruction set. Use no library functions here (see DecibelKernelsDetail.h).
//
// V provides, for V::lanes samples at a time:
//   H  lanes floats, HI the same lanes as 32-bit integers, D lanes doubles;
//   loadH, storeH, setH, setHI, bitsOf, floatsOf, andHI, addHI, subHI, shiftRight23HI, eqHI,
//   addH, subH, mulH, divH, minH, maxH, lessH, lessEqualH, greaterEqualH, notEqualH, selectH,
//   andH, orH, maskBits (the lanes of a comparison as bits), maskBitsHI;
//   toD, toH (rounding to nearest), intToD, setD, addD, subD, mulD, divD, powerOfTwoFromMagic.

#include "engine/dsp/DecibelKernelsDetail.h"

namespace
{
using DecibelKernels::CurveSettings;

//==============================================================================
// A double-precision approximation a of a function whose library value is then rounded to
// float is used only when a * (1 - accepted) and a * (1 + accepted) round to the same float:
// then so does every value between them, the library's included as long as the library and
// the approximation are each within half that distance of the true value (the approximations
// below are within 2^-49 relative, the library within 2^-52). The rest goes to the library.
constexpr double accepted = 1.0 / 17592186044416.0; // 2^-44
constexpr double belowAccepted = 1.0 - accepted;
constexpr double aboveAccepted = 1.0 + accepted;

constexpr int floatAbsMask = 0x7fffffff;
constexpr int floatExponentMask = 0x7f800000;
constexpr int floatMantissaMask = 0x007fffff;
constexpr int floatOneBits = 0x3f800000;
constexpr int floatSqrtHalfBits = 0x3f3504f3; // the float just below sqrt (0.5)
constexpr int floatInfinityBits = 0x7f800000;
constexpr int floatMinusInfinityBits = static_cast<int> (0xff800000u);

// log10 (2) in two parts: the first has 44 significant bits, so that its product with an
// exponent of at most 8 bits is exact.
constexpr double log10TwoHigh = 0x1.34413509f7ap-2;
constexpr double log10TwoLow = -0x1.0cee0ed4ca7e9p-54;
constexpr double log10E = 0x1.bcb7b1526e50ep-2;

// ln (10) with 27 significant bits, so that its product with a float (24 bits) is exact, and
// the rest; ln (2) with 44 bits and the rest; log2 (10) rounded.
constexpr double lnTenHigh = 0x1.26bb1bcp+1;
constexpr double lnTenLow = -0x1.2aaba9f48ad49p-29;
constexpr double lnTwoHigh = 0x1.62e42fefa3ap-1;
constexpr double lnTwoLow = -0x1.0ca86c3898d00p-49;
constexpr double log2Ten = 0x1.a934f0979a371p+1;

// Adding 1.5 * 2^52 rounds a double of magnitude below 2^51 to an integer held in the low
// bits of the sum.
constexpr double roundingMagic = 6755399441055744.0;

// Level path: log (1 + f) = 2 atanh (s) = 2 s (1 + z / 3 + z^2 / 5 + ...), s = f / (2 + f),
// z = s^2. With the mantissa reduced to [sqrt (1/2), sqrt (2)), |s| <= 0.1716 and z <= 0.0295;
// the terms up to z^9 / 19 leave a relative error below 2^-55.
constexpr double atanhSeries[] = { 1.0 / 19.0, 1.0 / 17.0, 1.0 / 15.0, 1.0 / 13.0, 1.0 / 11.0,
                                   1.0 / 9.0,  1.0 / 7.0,  1.0 / 5.0,  1.0 / 3.0 };

// Gain path: exp (r) for |r| <= ln (2) / 2, the Taylor series to r^12 / 12! (relative error
// below 2^-52), highest term first.
constexpr double expSeries[] = { 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                                 1.0 / 362880.0,    1.0 / 40320.0,    1.0 / 5040.0,
                                 1.0 / 720.0,       1.0 / 120.0,      1.0 / 24.0,
                                 1.0 / 6.0,         1.0 / 2.0,        1.0,
                                 1.0 };

// Reductions (times 0.05) whose power of ten is a normal float: the polynomial path. Below
// -46 the float result is 0, above 39 it is infinite; between, and for NaN, the library.
constexpr float lowestNormalExponent = -37.5f;
constexpr float highestNormalExponent = 38.5f;
constexpr float zeroGainExponent = -46.0f;
constexpr float infiniteGainExponent = 39.0f;

template <typename V>
constexpr unsigned allLanes = (1u << V::lanes) - 1u;

/** Lanes of a comparison result that are clear. */
template <typename V>
typename V::HI notHI (typename V::HI mask)
{
    return V::eqHI (mask, V::setHI (0));
}

template <typename V, decltype (sizeof (0)) n>
typename V::D polynomial (typename V::D x, const double (&coefficients)[n])
{
    auto sum = V::setD (coefficients[0]);

    for (decltype (sizeof (0)) i = 1; i < n; ++i)
        sum = V::addD (V::mulD (sum, x), V::setD (coefficients[i]));

    return sum;
}

/** Rounds an approximation to float; sets in 'unsure' the lanes the library must decide. */
template <typename V>
typename V::H roundOrDefer (typename V::D approximation, typename V::H& unsure)
{
    const auto below = V::toH (V::mulD (approximation, V::setD (belowAccepted)));
    const auto above = V::toH (V::mulD (approximation, V::setD (aboveAccepted)));
    unsure = V::notEqualH (below, above);
    return below;
}

//==============================================================================
/** 20 * log10 |x| for the lanes of x; returns the lanes left to the scalar expression. */
template <typename V>
unsigned levelsOf (typename V::H x, typename V::H& levels)
{
    const auto magnitudeBits = V::andHI (V::bitsOf (x), V::setHI (floatAbsMask));
    const auto exponentField = V::andHI (magnitudeBits, V::setHI (floatExponentMask));
    const auto isZero = V::eqHI (magnitudeBits, V::setHI (0));
    const auto isSpecial = V::orHI (V::eqHI (exponentField, V::setHI (0)),
                                    V::eqHI (exponentField, V::setHI (floatExponentMask)));

    // |x| = 2^e * m with m in [sqrt (1/2), sqrt (2)), taken apart on the float's bits.
    const auto shifted = V::addHI (magnitudeBits, V::setHI (floatOneBits - floatSqrtHalfBits));
    const auto exponent = V::subHI (V::shiftRight23HI (shifted), V::setHI (127));
    const auto mantissa = V::floatsOf (V::addHI (V::andHI (shifted, V::setHI (floatMantissaMask)),
                                                 V::setHI (floatSqrtHalfBits)));

    const auto f = V::subD (V::toD (mantissa), V::setD (1.0)); // exact
    const auto s = V::divD (f, V::addD (V::setD (2.0), f));
    const auto z = V::mulD (s, s);
    const auto twoS = V::addD (s, s);
    const auto lnMantissa = V::addD (twoS, V::mulD (twoS, V::mulD (z, polynomial<V> (z, atanhSeries))));

    const auto e = V::intToD (exponent);
    const auto log10Value = V::addD (V::mulD (e, V::setD (log10TwoHigh)),
                                     V::addD (V::mulD (e, V::setD (log10TwoLow)),
                                              V::mulD (lnMantissa, V::setD (log10E))));

    typename V::H unsure;
    const auto rounded = roundOrDefer<V> (log10Value, unsure);

    levels = V::selectH (V::floatsOf (isZero), V::floatsOf (V::setHI (floatMinusInfinityBits)),
                         V::mulH (V::setH (20.0f), rounded));

    // Zeros are exact (-infinity); denormals depend on the denormals-are-zero mode, infinities
    // and NaN pass their bits on: those go to the scalar expression.
    const auto deferred = V::orH (V::floatsOf (V::andHI (isSpecial, notHI<V> (isZero))),
                                  V::andH (unsure, V::floatsOf (notHI<V> (isSpecial))));
    return V::maskBits (deferred);
}

/** 10 ^ (r * 0.05) for the lanes of r; returns the lanes left to the scalar expression. */
template <typename V>
unsigned gainsOf (typename V::H reduction, typename V::H& gains)
{
    const auto y = V::mulH (reduction, V::setH (0.05f));

    const auto isNormal = V::andH (V::greaterEqualH (y, V::setH (lowestNormalExponent)),
                                   V::lessEqualH (y, V::setH (highestNormalExponent)));
    const auto isZero = V::lessH (y, V::setH (zeroGainExponent));
    const auto isInfinite = V::lessH (V::setH (infiniteGainExponent), y);

    // 10^y = 2^k * exp (r), r = y ln (10) - k ln (2), |r| <= ln (2) / 2. The clamp keeps the
    // lanes that do not use this path (NaN included) harmless.
    const auto yd = V::toD (V::minH (V::maxH (y, V::setH (-40.0f)), V::setH (40.0f)));
    const auto kMagic = V::addD (V::mulD (yd, V::setD (log2Ten)), V::setD (roundingMagic));
    const auto k = V::subD (kMagic, V::setD (roundingMagic));
    const auto r = V::addD (V::subD (V::mulD (yd, V::setD (lnTenHigh)), V::mulD (k, V::setD (lnTwoHigh))),
                            V::subD (V::mulD (yd, V::setD (lnTenLow)), V::mulD (k, V::setD (lnTwoLow))));
    const auto power = V::mulD (polynomial<V> (r, expSeries), V::powerOfTwoFromMagic (kMagic));

    typename V::H unsure;
    const auto rounded = roundOrDefer<V> (power, unsure);

    gains = V::selectH (isZero, V::setH (0.0f),
                        V::selectH (isInfinite, V::floatsOf (V::setHI (floatInfinityBits)), rounded));

    // Deferred: the polynomial's unsure lanes, and the lanes of none of the three ranges.
    const auto decided = V::orH (isNormal, V::orH (isZero, isInfinite));
    return V::maskBits (V::andH (isNormal, unsure)) | (~V::maskBits (decided) & allLanes<V>);
}

/** The static curve with its floor, lane by lane in the scalar expression's order. */
template <typename V>
typename V::H targetsOf (typename V::H levels, const CurveSettings& settings)
{
    const auto threshold = V::setH (settings.thresholdDb);
    const auto halfKnee = V::setH (settings.halfKneeWidthDb);
    const auto minusHalfKnee = V::setH (-settings.halfKneeWidthDb);
    const auto slope = V::setH (settings.slope);
    const auto limit = V::setH (settings.reductionLimitDb);

    const auto overshoot = V::subH (levels, threshold);
    const auto intoKnee = V::addH (overshoot, halfKnee);
    const auto knee = V::divH (V::mulH (V::mulH (V::mulH (slope, V::setH (0.5f)), intoKnee), intoKnee),
                               V::setH (settings.kneeWidthDb));
    const auto straight = V::mulH (overshoot, slope);

    auto curve = V::selectH (V::lessEqualH (overshoot, halfKnee), knee, straight);
    curve = V::selectH (V::lessEqualH (overshoot, minusHalfKnee), V::setH (0.0f), curve);

    return V::selectH (V::greaterEqualH (curve, limit), curve, limit);
}

//==============================================================================
/** Runs a step of V::lanes samples over a block; the tail goes through a padded copy (zeros,
    which never need the scalar expression). */
template <typename V, typename Step>
int overBlock (const float* input, float* output, int numSamples, Step&& step)
{
    int viaScalar = 0;
    int i = 0;

    for (; i + V::lanes <= numSamples; i += V::lanes)
        viaScalar += step (input + i, output + i);

    if (i < numSamples)
    {
        float in[V::lanes] = {};
        float out[V::lanes] = {};

        for (int j = 0; i + j < numSamples; ++j)
            in[j] = input[i + j];

        viaScalar += step (in, out);

        for (int j = 0; i + j < numSamples; ++j)
            output[i + j] = out[j];
    }

    return viaScalar;
}

/** Stores a step's result and replaces its deferred lanes by the scalar expression of the
    step's input (kept aside first: input and output may be the same array). */
template <typename V, typename Scalar>
int storeWithDeferred (float* output, typename V::H result, typename V::H input, unsigned deferred, Scalar&& scalar)
{
    if (deferred == 0)
    {
        V::storeH (output, result);
        return 0;
    }

    float in[V::lanes];
    float out[V::lanes];
    V::storeH (in, input);
    V::storeH (out, result);

    int count = 0;

    for (int j = 0; j < V::lanes; ++j)
    {
        if ((deferred >> j) & 1u)
        {
            out[j] = scalar (in[j]);
            ++count;
        }
    }

    for (int j = 0; j < V::lanes; ++j)
        output[j] = out[j];

    return count;
}

//==============================================================================
template <typename V>
int levelsDb (const float* samples, float* levels, int numSamples) noexcept
{
    return overBlock<V> (samples, levels, numSamples, [] (const float* in, float* out)
    {
        const auto x = V::loadH (in);
        typename V::H result;
        const auto deferred = levelsOf<V> (x, result);
        return storeWithDeferred<V> (out, result, x, deferred, DecibelKernels::levelDb);
    });
}

template <typename V>
int gainsFromDb (const float* reductions, float* gains, int numSamples) noexcept
{
    return overBlock<V> (reductions, gains, numSamples, [] (const float* in, float* out)
    {
        const auto r = V::loadH (in);

        // A reduction of exactly 0 dB, the resting state, gives exactly 1.
        if (V::maskBitsHI (V::eqHI (V::andHI (V::bitsOf (r), V::setHI (floatAbsMask)), V::setHI (0))) == allLanes<V>)
        {
            V::storeH (out, V::setH (1.0f));
            return 0;
        }

        typename V::H result;
        const auto deferred = gainsOf<V> (r, result);
        return storeWithDeferred<V> (out, result, r, deferred, DecibelKernels::gainFromDb);
    });
}

template <typename V>
int curveTargets (const float* levels, float* targets, int numSamples, const CurveSettings& settings) noexcept
{
    return overBlock<V> (levels, targets, numSamples, [&settings] (const float* in, float* out)
    {
        V::storeH (out, targetsOf<V> (V::loadH (in), settings));
        return 0;
    });
}

template <typename V>
int targetsFromSamples (const float* samples, float* targets, int numSamples, const CurveSettings& settings, float magnitudeBelowKnee) noexcept
{
    const float limit = settings.reductionLimitDb;
    const float targetOfZeroCurve = 0.0f >= limit ? 0.0f : limit;

    return overBlock<V> (samples, targets, numSamples, [&] (const float* in, float* out)
    {
        const auto x = V::loadH (in);
        const auto magnitude = V::floatsOf (V::andHI (V::bitsOf (x), V::setHI (floatAbsMask)));

        if (V::maskBits (V::lessH (magnitude, V::setH (magnitudeBelowKnee))) == allLanes<V>)
        {
            V::storeH (out, V::setH (targetOfZeroCurve));
            return 0;
        }

        typename V::H levels;
        const auto deferred = levelsOf<V> (x, levels);

        float levelLanes[V::lanes];
        const int count = storeWithDeferred<V> (levelLanes, levels, x, deferred, DecibelKernels::levelDb);

        V::storeH (out, targetsOf<V> (V::loadH (levelLanes), settings));
        return count;
    });
}

template <typename V>
constexpr DecibelKernels::detail::KernelTable kernelTable()
{
    return { levelsDb<V>, gainsFromDb<V>, curveTargets<V>, targetsFromSamples<V> };
}
} // namespace
