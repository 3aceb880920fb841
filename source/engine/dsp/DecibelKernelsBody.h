#pragma once

// Internal to the decibel kernels: the block algorithms, written once over a vector type V and
// included by each instruction set's translation unit, which defines V first. Everything here
// has internal linkage, so each translation unit keeps its own copy compiled for its
// instruction set. Use no library functions here (see DecibelKernelsDetail.h).
//
// V works on V::lanes floats at a time (H; HI the same lanes as 32-bit integers; M a lane
// mask) and on each half of them in double precision (D):
//   loadH, storeH, setH, setHI, bitsOf, floatsOf, andHI, addHI, subHI, shiftRight23HI;
//   addH, subH, mulH, divH, minH, maxH;
//   eqHI, lessH, lessEqualH, greaterEqualH, notEqualH (giving M), andM, orM, andNotM,
//   selectH, maskBits (the lanes of M as bits);
//   lowD, highD (the halves of H), intLowD, intHighD (of HI), joinH (two D back into H,
//   rounding to nearest); setD, addD, subD, mulD, divD, mulAddD (a * b + c, fused where the
//   instruction set has it), powerOfTwoFromMagic;
//   loadD, storeD, maxD (a > b ? a : b, so b for a NaN), zeroUnlessPositiveD (value where
//   test > 0, else +0).

#include "engine/dsp/DecibelKernelsDetail.h"

// The steps below are inlined into the loops over a block, so that the compiler sets up their
// constants once per block rather than once per step.
#if defined(__GNUC__) || defined(__clang__)
 #define QUELLMARK_KERNEL_STEP __attribute__ ((always_inline)) inline
#else
 #define QUELLMARK_KERNEL_STEP inline
#endif

namespace
{
using DecibelKernels::CurveSettings;

//==============================================================================
// A double-precision approximation a of a function whose library value is then rounded to
// float is used only when a * (1 - accepted) and a * (1 + accepted) round to the same float:
// then so does every value between them, the library's included as long as the library and
// the approximation are each within half that distance of the true value (the approximations
// below are within 2^-42, a library within a few units of 2^-52). About one result in 3000
// lies that close to a rounding boundary and goes to the library.
constexpr double accepted = 1.0 / 137438953472.0; // 2^-37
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

// Level path: log (1 + f) = 2s + 2s z q (z) with s = f / (2 + f), z = s^2. With the mantissa
// reduced to [sqrt (1/2), sqrt (2)), |s| <= 0.1716 and z <= 0.02944; q (z) = 1/3 + z/5 + ...
// is fitted there (Chebyshev, by benchmarks/DecibelKernelsFit.py) to 2^-38, which leaves the
// logarithm within 2^-43. Highest degree first.
constexpr double logSeries[] = { 0x1.8c8d5c6b0f530p-4, 0x1.c67ac8fe30812p-4, 0x1.2493240725728p-3,
                                 0x1.999998cad0ef1p-3, 0x1.5555555564ed7p-2 };

// Gain path: exp (r) for |r| <= ln (2) / 2, fitted the same way to 2^-46.
constexpr double expSeries[] = { 0x1.72e1150d0c9b6p-19, 0x1.a17e031985654p-16, 0x1.a01994bd214e7p-13,
                                 0x1.6c162ba880942p-10, 0x1.11111123c1f47p-7,  0x1.55555588c026cp-5,
                                 0x1.5555555550d79p-3,  0x1.ffffffffe74a0p-2,  0x1.0000000000006p+0,
                                 0x1.000000000003dp+0 };

// Reductions (times 0.05) whose power of ten is a normal float: the polynomial path. Below
// -46 the float result is 0, above 39 it is infinite; between, and for NaN, the library.
constexpr float lowestNormalExponent = -37.5f;
constexpr float highestNormalExponent = 38.5f;
constexpr float zeroGainExponent = -46.0f;
constexpr float infiniteGainExponent = 39.0f;

template <typename V>
constexpr unsigned allLanes = (1u << V::lanes) - 1u;

template <typename V, decltype (sizeof (0)) n>
QUELLMARK_KERNEL_STEP typename V::D polynomial (typename V::D x, const double (&coefficients)[n])
{
    auto sum = V::setD (coefficients[0]);

    for (decltype (sizeof (0)) i = 1; i < n; ++i)
        sum = V::mulAddD (sum, x, V::setD (coefficients[i]));

    return sum;
}

/** Rounds two halves of approximations to float; sets in 'unsure' the lanes whose rounding
    the library must decide. */
template <typename V>
QUELLMARK_KERNEL_STEP typename V::H roundOrDefer (typename V::D low, typename V::D high, typename V::M& unsure)
{
    const auto below = V::joinH (V::mulD (low, V::setD (belowAccepted)), V::mulD (high, V::setD (belowAccepted)));
    const auto above = V::joinH (V::mulD (low, V::setD (aboveAccepted)), V::mulD (high, V::setD (aboveAccepted)));
    unsure = V::notEqualH (below, above);
    return below;
}

//==============================================================================
/** log10 of a mantissa in [sqrt (1/2), sqrt (2)) with its exponent, in double precision. */
template <typename V>
QUELLMARK_KERNEL_STEP typename V::D log10Of (typename V::D mantissa, typename V::D exponent)
{
    const auto f = V::subD (mantissa, V::setD (1.0)); // exact
    const auto s = V::divD (f, V::addD (V::setD (2.0), f));
    const auto z = V::mulD (s, s);
    const auto twoS = V::addD (s, s);
    const auto lnMantissa = V::mulAddD (twoS, V::mulD (z, polynomial<V> (z, logSeries)), twoS);

    return V::mulAddD (exponent, V::setD (log10TwoHigh),
                       V::mulAddD (exponent, V::setD (log10TwoLow), V::mulD (lnMantissa, V::setD (log10E))));
}

/** 20 * log10 |x| for the lanes of x; returns the lanes left to the scalar expression. */
template <typename V>
QUELLMARK_KERNEL_STEP unsigned levelsOf (typename V::H x, typename V::H& levels)
{
    const auto magnitudeBits = V::andHI (V::bitsOf (x), V::setHI (floatAbsMask));
    const auto exponentField = V::andHI (magnitudeBits, V::setHI (floatExponentMask));
    const auto isZero = V::eqHI (magnitudeBits, V::setHI (0));
    const auto isSpecial = V::orM (V::eqHI (exponentField, V::setHI (0)),
                                   V::eqHI (exponentField, V::setHI (floatExponentMask)));

    // |x| = 2^e * m with m in [sqrt (1/2), sqrt (2)), taken apart on the float's bits.
    const auto shifted = V::addHI (magnitudeBits, V::setHI (floatOneBits - floatSqrtHalfBits));
    const auto exponent = V::subHI (V::shiftRight23HI (shifted), V::setHI (127));
    const auto mantissa = V::floatsOf (V::addHI (V::andHI (shifted, V::setHI (floatMantissaMask)),
                                                 V::setHI (floatSqrtHalfBits)));

    typename V::M unsure;
    const auto rounded = roundOrDefer<V> (log10Of<V> (V::lowD (mantissa), V::intLowD (exponent)),
                                          log10Of<V> (V::highD (mantissa), V::intHighD (exponent)),
                                          unsure);

    levels = V::selectH (isZero, V::floatsOf (V::setHI (floatMinusInfinityBits)), V::mulH (V::setH (20.0f), rounded));

    // Zeros are exact (-infinity); denormals depend on the denormals-are-zero mode, infinities
    // and NaN pass their bits on: those go to the scalar expression.
    return V::maskBits (V::orM (V::andNotM (isSpecial, isZero), V::andNotM (unsure, isSpecial)));
}

/** 10^y in double precision for y within +-40. */
template <typename V>
QUELLMARK_KERNEL_STEP typename V::D powerOfTenOf (typename V::D y)
{
    // 10^y = 2^k * exp (r), r = y ln (10) - k ln (2), |r| <= ln (2) / 2.
    const auto kMagic = V::mulAddD (y, V::setD (log2Ten), V::setD (roundingMagic));
    const auto k = V::subD (kMagic, V::setD (roundingMagic));
    const auto r = V::addD (V::subD (V::mulD (y, V::setD (lnTenHigh)), V::mulD (k, V::setD (lnTwoHigh))),
                            V::subD (V::mulD (y, V::setD (lnTenLow)), V::mulD (k, V::setD (lnTwoLow))));

    return V::mulD (polynomial<V> (r, expSeries), V::powerOfTwoFromMagic (kMagic));
}

/** 10 ^ (r * 0.05) for the lanes of r; returns the lanes left to the scalar expression. */
template <typename V>
QUELLMARK_KERNEL_STEP unsigned gainsOf (typename V::H reduction, typename V::H& gains)
{
    const auto y = V::mulH (reduction, V::setH (0.05f));

    const auto isNormal = V::andM (V::greaterEqualH (y, V::setH (lowestNormalExponent)),
                                   V::lessEqualH (y, V::setH (highestNormalExponent)));
    const auto isZero = V::lessH (y, V::setH (zeroGainExponent));
    const auto isInfinite = V::lessH (V::setH (infiniteGainExponent), y);

    // The clamp keeps the lanes that do not use this path (NaN included) harmless.
    const auto clamped = V::minH (V::maxH (y, V::setH (-40.0f)), V::setH (40.0f));

    typename V::M unsure;
    const auto rounded = roundOrDefer<V> (powerOfTenOf<V> (V::lowD (clamped)), powerOfTenOf<V> (V::highD (clamped)), unsure);

    gains = V::selectH (isZero, V::setH (0.0f),
                        V::selectH (isInfinite, V::floatsOf (V::setHI (floatInfinityBits)), rounded));

    // Deferred: the polynomial's unsure lanes, and the lanes of none of the three ranges.
    const auto decided = V::orM (isNormal, V::orM (isZero, isInfinite));
    return V::maskBits (V::andM (isNormal, unsure)) | (~V::maskBits (decided) & allLanes<V>);
}

/** The static curve with its floor, lane by lane in the scalar expression's order. */
template <typename V>
QUELLMARK_KERNEL_STEP typename V::H targetsOf (typename V::H levels, const CurveSettings& settings)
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

/** Replaces a step's deferred lanes by the scalar expression of the step's input (kept aside
    first: input and output may be the same array), and stores the step's result. */
template <typename V, typename Scalar>
int storeDeferredLanes (float* output, typename V::H result, typename V::H input, unsigned deferred, Scalar&& scalar)
{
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

/** Stores a step's result, its deferred lanes replaced by the scalar expression. */
template <typename V, typename Scalar>
QUELLMARK_KERNEL_STEP int storeWithDeferred (float* output, typename V::H result, typename V::H input, unsigned deferred, Scalar&& scalar)
{
    if (deferred == 0)
    {
        V::storeH (output, result);
        return 0;
    }

    return storeDeferredLanes<V> (output, result, input, deferred, scalar);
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
        if (V::maskBits (V::eqHI (V::andHI (V::bitsOf (r), V::setHI (floatAbsMask)), V::setHI (0))) == allLanes<V>)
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

        if (deferred == 0)
        {
            V::storeH (out, targetsOf<V> (levels, settings));
            return 0;
        }

        float levelLanes[V::lanes];
        const int count = storeWithDeferred<V> (levelLanes, levels, x, deferred, DecibelKernels::levelDb);

        V::storeH (out, targetsOf<V> (V::loadH (levelLanes), settings));
        return count;
    });
}

/** The crest factor's division step, V::lanes / 2 samples at a time (see
    DecibelKernels::detail::scalarCrestFactorTimes for the scalar expressions). */
template <typename V>
void crestFactorTimes (const double* peaks, const double* means, int numSamples, double maxAttackSeconds,
                       double maxReleaseSeconds, double* crests, double* attacks, double* releases) noexcept
{
    constexpr int step = V::lanes / 2;
    const auto zero = V::setD (0.0);
    const auto two = V::setD (2.0);
    const auto maxAttack = V::setD (maxAttackSeconds);
    const auto maxRelease = V::setD (maxReleaseSeconds);
    int i = 0;

    for (; i + step <= numSamples; i += step)
    {
        const auto crest = V::maxD (V::divD (V::loadD (peaks + i), V::loadD (means + i)), zero);
        const auto attack = V::mulD (two, V::divD (maxAttack, crest));
        const auto release = V::subD (V::mulD (two, V::divD (maxRelease, crest)), attack);
        V::storeD (crests + i, crest);
        V::storeD (attacks + i, V::zeroUnlessPositiveD (attack, crest));
        V::storeD (releases + i, V::zeroUnlessPositiveD (release, crest));
    }

    DecibelKernels::detail::scalarCrestFactorTimes (peaks + i, means + i, numSamples - i, maxAttackSeconds, maxReleaseSeconds,
                                                    crests + i, attacks + i, releases + i);
}

template <typename V>
constexpr DecibelKernels::detail::KernelTable kernelTable()
{
    return { levelsDb<V>, gainsFromDb<V>, curveTargets<V>, targetsFromSamples<V>, crestFactorTimes<V> };
}
} // namespace
