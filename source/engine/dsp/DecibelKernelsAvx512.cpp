// The decibel kernels for AVX-512: sixteen samples per step, eight by eight in double
// precision. Compiled with -mavx512f -mavx512vl -mavx2 -mfma and called only when the CPU and the
// operating system support AVX-512F (64-bit builds).

#include "engine/dsp/DecibelKernelsDetail.h"

#if defined(__x86_64__) || defined(_M_X64)

// GCC 12 warns that the undefined upper halves some of these intrinsics start from are
// uninitialised, in the header and wherever the kernels inline them.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wuninitialized"
 #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

namespace
{
// The same operations for sixteen float lanes in 512-bit registers and eight double lanes per
// half. Lane masks are 16-bit mask registers with one bit per lane, so mask logic is plain integer
// arithmetic.
struct Avx512
{
    // Makes allLanes in the body header 0xffff.
    static constexpr int lanes = 16;

    using H = __m512;
    using HI = __m512i;
    using M = __mmask16;
    using D = __m512d;

    static H loadH (const float* p) { return _mm512_loadu_ps (p); }
    static void storeH (float* p, H v) { _mm512_storeu_ps (p, v); }
    static H setH (float v) { return _mm512_set1_ps (v); }
    static HI setHI (int v) { return _mm512_set1_epi32 (v); }
    static HI bitsOf (H v) { return _mm512_castps_si512 (v); }
    static H floatsOf (HI v) { return _mm512_castsi512_ps (v); }

    static HI andHI (HI a, HI b) { return _mm512_and_si512 (a, b); }
    static HI addHI (HI a, HI b) { return _mm512_add_epi32 (a, b); }
    static HI subHI (HI a, HI b) { return _mm512_sub_epi32 (a, b); }
    static HI shiftRight23HI (HI a) { return _mm512_srli_epi32 (a, 23); }

    static H addH (H a, H b) { return _mm512_add_ps (a, b); }
    static H subH (H a, H b) { return _mm512_sub_ps (a, b); }
    static H mulH (H a, H b) { return _mm512_mul_ps (a, b); }
    static H divH (H a, H b) { return _mm512_div_ps (a, b); }
    static H minH (H a, H b) { return _mm512_min_ps (a, b); }
    static H maxH (H a, H b) { return _mm512_max_ps (a, b); }

    // Yields the lane mask directly, with no vector of ones.
    static M eqHI (HI a, HI b) { return _mm512_cmpeq_epi32_mask (a, b); }
    static M lessH (H a, H b) { return _mm512_cmp_ps_mask (a, b, _CMP_LT_OQ); }
    static M lessEqualH (H a, H b) { return _mm512_cmp_ps_mask (a, b, _CMP_LE_OQ); }
    static M greaterEqualH (H a, H b) { return _mm512_cmp_ps_mask (a, b, _CMP_GE_OQ); }
    // Unordered compare: NaN lanes count as not equal and end up deferred.
    static M notEqualH (H a, H b) { return _mm512_cmp_ps_mask (a, b, _CMP_NEQ_UQ); }
    static M andM (M a, M b) { return static_cast<M> (a & b); }
    static M orM (M a, M b) { return static_cast<M> (a | b); }
    static M andNotM (M a, M b) { return static_cast<M> (a & ~b); }
    // The mask blend takes its last operand where a bit is set, which gives a for true lanes.
    static H selectH (M mask, H a, H b) { return _mm512_mask_blend_ps (mask, b, a); }
    // Already one bit per lane, lane 0 lowest.
    static unsigned maskBits (M mask) { return mask; }

    static D lowD (H v) { return _mm512_cvtps_pd (_mm512_castps512_ps256 (v)); }
    // The upper eight floats, reached by viewing the register as doubles to extract its upper 256
    // bits, then widened.
    static D highD (H v) { return _mm512_cvtps_pd (_mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (v), 1))); }
    static D intLowD (HI v) { return _mm512_cvtepi32_pd (_mm512_castsi512_si256 (v)); }
    static D intHighD (HI v) { return _mm512_cvtepi32_pd (_mm512_extracti64x4_epi64 (v, 1)); }

    static H joinH (D low, D high)
    {
        const auto lowHalf = _mm512_castps_pd (_mm512_castps256_ps512 (_mm512_cvtpd_ps (low)));
        // Each half rounds to eight floats. The high eight are inserted as the upper 256 bits
        // through the double view.
        return _mm512_castpd_ps (_mm512_insertf64x4 (lowHalf, _mm256_castps_pd (_mm512_cvtpd_ps (high)), 1));
    }

    static D setD (double v) { return _mm512_set1_pd (v); }
    static D addD (D a, D b) { return _mm512_add_pd (a, b); }
    static D subD (D a, D b) { return _mm512_sub_pd (a, b); }
    static D mulD (D a, D b) { return _mm512_mul_pd (a, b); }
    static D divD (D a, D b) { return _mm512_div_pd (a, b); }
    static D mulAddD (D a, D b, D c) { return _mm512_fmadd_pd (a, b, c); }

    static D loadD (const double* p) { return _mm512_loadu_pd (p); }
    static void storeD (double* p, D v) { _mm512_storeu_pd (p, v); }
    // Built from a compare: greater-than is false when either operand is NaN, which gives b, as
    // the body header's maxD requires.
    static D maxD (D a, D b) { return _mm512_mask_blend_pd (_mm512_cmp_pd_mask (a, b, _CMP_GT_OQ), b, a); }
    // Zero wherever the ordered compare fails, NaN included; value where test > 0.
    static D zeroUnlessPositiveD (D value, D test) { return _mm512_mask_blend_pd (_mm512_cmp_pd_mask (test, _mm512_setzero_pd(), _CMP_GT_OQ), _mm512_setzero_pd(), value); }

    /** 2^k for the integer k held in the low bits of k + 1.5 * 2^52. */
    static D powerOfTwoFromMagic (D magic)
    {
        // As for AVX2: k + 1023 lands in the exponent field. Powers of ten within +-40 keep k
        // within about +-133, well in range.
        return _mm512_castsi512_pd (_mm512_slli_epi64 (_mm512_add_epi64 (_mm512_castpd_si512 (magic), _mm512_set1_epi64 (1023)), 52));
    }
};
} // namespace

#include "engine/dsp/DecibelKernelsBody.h"

// This translation unit's kernels, compiled for AVX-512.
const DecibelKernels::detail::KernelTable DecibelKernels::detail::avx512Table = kernelTable<Avx512>();

#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic pop
#endif

#else

// Value-initialised elsewhere; these kernels exist only in 64-bit x86 builds.
const DecibelKernels::detail::KernelTable DecibelKernels::detail::avx512Table {};

#endif
