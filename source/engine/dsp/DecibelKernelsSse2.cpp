// The decibel kernels for SSE2, the x86-64 baseline: four samples per step, two by two in
// double precision.

#include "engine/dsp/DecibelKernelsDetail.h"

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)

#include <emmintrin.h>

namespace
{
// The trait type that DecibelKernelsBody.h is instantiated with through kernelTable<Sse2>. Each
// static function wraps one SSE2 operation on four floats (H), four integers (HI), a four-lane
// mask (M) or two doubles (D).
struct Sse2
{
    // Samples handled per vector step. The double-precision work splits them into the low and high
    // pairs of D.
    static constexpr int lanes = 4;

    using H = __m128;
    using HI = __m128i;
    using M = __m128;
    using D = __m128d;

    static H loadH (const float* p) { return _mm_loadu_ps (p); }
    static void storeH (float* p, H v) { _mm_storeu_ps (p, v); }
    static H setH (float v) { return _mm_set1_ps (v); }
    static HI setHI (int v) { return _mm_set1_epi32 (v); }
    static HI bitsOf (H v) { return _mm_castps_si128 (v); }
    static H floatsOf (HI v) { return _mm_castsi128_ps (v); }

    static HI andHI (HI a, HI b) { return _mm_and_si128 (a, b); }
    static HI addHI (HI a, HI b) { return _mm_add_epi32 (a, b); }
    static HI subHI (HI a, HI b) { return _mm_sub_epi32 (a, b); }
    static HI shiftRight23HI (HI a) { return _mm_srli_epi32 (a, 23); }

    static H addH (H a, H b) { return _mm_add_ps (a, b); }
    static H subH (H a, H b) { return _mm_sub_ps (a, b); }
    static H mulH (H a, H b) { return _mm_mul_ps (a, b); }
    static H divH (H a, H b) { return _mm_div_ps (a, b); }
    static H minH (H a, H b) { return _mm_min_ps (a, b); }
    static H maxH (H a, H b) { return _mm_max_ps (a, b); }

    static M eqHI (HI a, HI b) { return _mm_castsi128_ps (_mm_cmpeq_epi32 (a, b)); }
    static M lessH (H a, H b) { return _mm_cmplt_ps (a, b); }
    static M lessEqualH (H a, H b) { return _mm_cmple_ps (a, b); }
    static M greaterEqualH (H a, H b) { return _mm_cmpge_ps (a, b); }
    static M notEqualH (H a, H b) { return _mm_cmpneq_ps (a, b); }
    static M andM (M a, M b) { return _mm_and_ps (a, b); }
    static M orM (M a, M b) { return _mm_or_ps (a, b); }
    // Returns a and not b. _mm_andnot_ps complements its first operand, so the arguments are
    // passed swapped.
    static M andNotM (M a, M b) { return _mm_andnot_ps (b, a); }
    // A bitwise blend: lanes whose mask is all ones take a, the others take b. This relies on the
    // comparisons above giving only all-ones or all-zero lanes.
    static H selectH (M mask, H a, H b) { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); }
    static unsigned maskBits (M mask) { return static_cast<unsigned> (_mm_movemask_ps (mask)); }

    static D lowD (H v) { return _mm_cvtps_pd (v); }
    // movehl brings float lanes 2 and 3 into the low half before they are widened to doubles.
    static D highD (H v) { return _mm_cvtps_pd (_mm_movehl_ps (v, v)); }
    static D intLowD (HI v) { return _mm_cvtepi32_pd (v); }
    // The shuffle brings integer lanes 2 and 3 down to the low half, which _mm_cvtepi32_pd
    // converts.
    static D intHighD (HI v) { return _mm_cvtepi32_pd (_mm_shuffle_epi32 (v, 0xee)); }
    // The inverse of lowD and highD: each double pair is narrowed to float, the low pair into
    // lanes 0–1 and the high pair into lanes 2–3.
    static H joinH (D low, D high) { return _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high)); }

    static D setD (double v) { return _mm_set1_pd (v); }
    static D addD (D a, D b) { return _mm_add_pd (a, b); }
    static D subD (D a, D b) { return _mm_sub_pd (a, b); }
    static D mulD (D a, D b) { return _mm_mul_pd (a, b); }
    static D divD (D a, D b) { return _mm_div_pd (a, b); }
    // A multiply and then an add, with two roundings, since SSE2 has no fused multiply-add.
    static D mulAddD (D a, D b, D c) { return _mm_add_pd (_mm_mul_pd (a, b), c); }

    static D loadD (const double* p) { return _mm_loadu_pd (p); }
    static void storeD (double* p, D v) { _mm_storeu_pd (p, v); }
    static D maxD (D a, D b) { return _mm_max_pd (a, b); }
    // Lanes where test is greater than 0 keep value and the others become +0. A NaN test compares
    // false and so also gives 0.
    static D zeroUnlessPositiveD (D value, D test) { return _mm_and_pd (_mm_cmpgt_pd (test, _mm_setzero_pd()), value); }

    /** 2^k for the integer k held in the low bits of k + 1.5 * 2^52. */
    static D powerOfTwoFromMagic (D magic)
    {
        // Adding 1023 to the 64-bit pattern and shifting left by 52 puts k + 1023 into the
        // exponent field, and the magic's own upper bits are shifted out. For k = 3 the exponent
        // field holds 1026, giving 8.0.
        return _mm_castsi128_pd (_mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (magic), _mm_set1_epi64x (1023)), 52));
    }
};
} // namespace

#include "engine/dsp/DecibelKernelsBody.h"

// SSE2 is the x86-64 baseline, so this table is filled on every x86 build.
const DecibelKernels::detail::KernelTable DecibelKernels::detail::sse2Table = kernelTable<Sse2>();

#else

// Off x86 the table is value-initialised, so every function pointer in it is null.
const DecibelKernels::detail::KernelTable DecibelKernels::detail::sse2Table {};

#endif
