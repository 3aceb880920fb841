// The decibel kernels for AVX2 with FMA: eight samples per step, four by four in double
// precision. Compiled with -mavx2 -mfma and called only when the CPU and the operating system
// support both (64-bit builds).

#include "engine/dsp/DecibelKernelsDetail.h"

#if defined(__x86_64__) || defined(_M_X64)

#include <immintrin.h>

namespace
{
// Vector operations that DecibelKernelsBody.h needs: eight float lanes in a 256-bit register and
// four double lanes per half. Lane masks are whole vectors, with all bits set in true lanes.
struct Avx2
{
    static constexpr int lanes = 8;

    using H = __m256;
    using HI = __m256i;
    using M = __m256;
    using D = __m256d;

    static H loadH (const float* p) { return _mm256_loadu_ps (p); }
    static void storeH (float* p, H v) { _mm256_storeu_ps (p, v); }
    static H setH (float v) { return _mm256_set1_ps (v); }
    static HI setHI (int v) { return _mm256_set1_epi32 (v); }
    static HI bitsOf (H v) { return _mm256_castps_si256 (v); }
    static H floatsOf (HI v) { return _mm256_castsi256_ps (v); }

    static HI andHI (HI a, HI b) { return _mm256_and_si256 (a, b); }
    static HI addHI (HI a, HI b) { return _mm256_add_epi32 (a, b); }
    static HI subHI (HI a, HI b) { return _mm256_sub_epi32 (a, b); }
    static HI shiftRight23HI (HI a) { return _mm256_srli_epi32 (a, 23); }

    static H addH (H a, H b) { return _mm256_add_ps (a, b); }
    static H subH (H a, H b) { return _mm256_sub_ps (a, b); }
    static H mulH (H a, H b) { return _mm256_mul_ps (a, b); }
    static H divH (H a, H b) { return _mm256_div_ps (a, b); }
    static H minH (H a, H b) { return _mm256_min_ps (a, b); }
    static H maxH (H a, H b) { return _mm256_max_ps (a, b); }

    // The integer compare's all-ones lanes, cast to floats so they combine with the float masks.
    static M eqHI (HI a, HI b) { return _mm256_castsi256_ps (_mm256_cmpeq_epi32 (a, b)); }
    static M lessH (H a, H b) { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    static M lessEqualH (H a, H b) { return _mm256_cmp_ps (a, b, _CMP_LE_OQ); }
    static M greaterEqualH (H a, H b) { return _mm256_cmp_ps (a, b, _CMP_GE_OQ); }
    // Unordered compare: a NaN lane counts as not equal, so roundOrDefer defers any lane whose
    // approximation is NaN.
    static M notEqualH (H a, H b) { return _mm256_cmp_ps (a, b, _CMP_NEQ_UQ); }
    static M andM (M a, M b) { return _mm256_and_ps (a, b); }
    static M orM (M a, M b) { return _mm256_or_ps (a, b); }
    // The intrinsic inverts its first operand, hence the swapped arguments: a and not b.
    static M andNotM (M a, M b) { return _mm256_andnot_ps (b, a); }
    // blendv takes its second operand where the mask's sign bit is set, which gives a for true
    // lanes.
    static H selectH (M mask, H a, H b) { return _mm256_blendv_ps (b, a, mask); }
    // One bit per lane from the sign bits, lane 0 lowest, eight bits in all.
    static unsigned maskBits (M mask) { return static_cast<unsigned> (_mm256_movemask_ps (mask)); }

    static D lowD (H v) { return _mm256_cvtps_pd (_mm256_castps256_ps128 (v)); }
    static D highD (H v) { return _mm256_cvtps_pd (_mm256_extractf128_ps (v, 1)); }
    static D intLowD (HI v) { return _mm256_cvtepi32_pd (_mm256_castsi256_si128 (v)); }
    static D intHighD (HI v) { return _mm256_cvtepi32_pd (_mm256_extracti128_si256 (v, 1)); }

    static H joinH (D low, D high)
    {
        // Each half is converted under the current rounding mode, nearest unless changed. The high
        // four floats are then inserted above the low four.
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (low)), _mm256_cvtpd_ps (high), 1);
    }

    static D setD (double v) { return _mm256_set1_pd (v); }
    static D addD (D a, D b) { return _mm256_add_pd (a, b); }
    static D subD (D a, D b) { return _mm256_sub_pd (a, b); }
    static D mulD (D a, D b) { return _mm256_mul_pd (a, b); }
    static D divD (D a, D b) { return _mm256_div_pd (a, b); }
    // Fused: a * b + c with a single rounding.
    static D mulAddD (D a, D b, D c) { return _mm256_fmadd_pd (a, b, c); }

    static D loadD (const double* p) { return _mm256_loadu_pd (p); }
    static void storeD (double* p, D v) { _mm256_storeu_pd (p, v); }
    // The max instruction returns its second operand when either is NaN, giving b as the body
    // header requires.
    static D maxD (D a, D b) { return _mm256_max_pd (a, b); }
    // The ordered compare is false for NaN, so those lanes also give +0.
    static D zeroUnlessPositiveD (D value, D test) { return _mm256_and_pd (_mm256_cmp_pd (test, _mm256_setzero_pd(), _CMP_GT_OQ), value); }

    /** 2^k for the integer k held in the low bits of k + 1.5 * 2^52. */
    static D powerOfTwoFromMagic (D magic)
    {
        // Adding 1023 to the integer bits puts k + 1023 in the low bits, and the shift by 52 keeps
        // the low 12 as the exponent field. E.g. k = 3 leaves 1026, giving 2^3; k = -2 leaves
        // 1021, giving 2^-2.
        return _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_add_epi64 (_mm256_castpd_si256 (magic), _mm256_set1_epi64x (1023)), 52));
    }
};
} // namespace

#include "engine/dsp/DecibelKernelsBody.h"

// The table of this translation unit's copies of the block kernels.
const DecibelKernels::detail::KernelTable DecibelKernels::detail::avx2Table = kernelTable<Avx2>();

#else

// Value-initialised on other architectures, where these kernels are not compiled.
const DecibelKernels::detail::KernelTable DecibelKernels::detail::avx2Table {};

#endif
