// The decibel kernels for AVX-512: eight samples per step in double precision. Compiled with
// -mavx512f -mavx2 and called only when the CPU and the operating system support AVX-512F
// (64-bit builds).

#include "engine/dsp/DecibelKernelsDetail.h"

#if defined(__x86_64__) || defined(_M_X64)

// GCC 12 warns that the undefined upper halves these intrinsics start from are uninitialised.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wuninitialized"
 #include <immintrin.h>
 #pragma GCC diagnostic pop
#else
 #include <immintrin.h>
#endif

namespace
{
struct Avx512
{
    static constexpr int lanes = 8;

    using H = __m256;
    using HI = __m256i;
    using D = __m512d;

    static H loadH (const float* p) { return _mm256_loadu_ps (p); }
    static void storeH (float* p, H v) { _mm256_storeu_ps (p, v); }
    static H setH (float v) { return _mm256_set1_ps (v); }
    static HI setHI (int v) { return _mm256_set1_epi32 (v); }
    static HI bitsOf (H v) { return _mm256_castps_si256 (v); }
    static H floatsOf (HI v) { return _mm256_castsi256_ps (v); }

    static HI andHI (HI a, HI b) { return _mm256_and_si256 (a, b); }
    static HI orHI (HI a, HI b) { return _mm256_or_si256 (a, b); }
    static HI addHI (HI a, HI b) { return _mm256_add_epi32 (a, b); }
    static HI subHI (HI a, HI b) { return _mm256_sub_epi32 (a, b); }
    static HI shiftRight23HI (HI a) { return _mm256_srli_epi32 (a, 23); }
    static HI eqHI (HI a, HI b) { return _mm256_cmpeq_epi32 (a, b); }

    static H addH (H a, H b) { return _mm256_add_ps (a, b); }
    static H subH (H a, H b) { return _mm256_sub_ps (a, b); }
    static H mulH (H a, H b) { return _mm256_mul_ps (a, b); }
    static H divH (H a, H b) { return _mm256_div_ps (a, b); }
    static H minH (H a, H b) { return _mm256_min_ps (a, b); }
    static H maxH (H a, H b) { return _mm256_max_ps (a, b); }
    static H lessH (H a, H b) { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    static H lessEqualH (H a, H b) { return _mm256_cmp_ps (a, b, _CMP_LE_OQ); }
    static H greaterEqualH (H a, H b) { return _mm256_cmp_ps (a, b, _CMP_GE_OQ); }
    static H notEqualH (H a, H b) { return _mm256_cmp_ps (a, b, _CMP_NEQ_UQ); }
    static H selectH (H mask, H a, H b) { return _mm256_blendv_ps (b, a, mask); }
    static H andH (H a, H b) { return _mm256_and_ps (a, b); }
    static H orH (H a, H b) { return _mm256_or_ps (a, b); }
    static unsigned maskBits (H mask) { return static_cast<unsigned> (_mm256_movemask_ps (mask)); }
    static unsigned maskBitsHI (HI mask) { return maskBits (floatsOf (mask)); }

    static D toD (H v) { return _mm512_cvtps_pd (v); }
    static H toH (D v) { return _mm512_cvtpd_ps (v); }
    static D intToD (HI v) { return _mm512_cvtepi32_pd (v); }
    static D setD (double v) { return _mm512_set1_pd (v); }
    static D addD (D a, D b) { return _mm512_add_pd (a, b); }
    static D subD (D a, D b) { return _mm512_sub_pd (a, b); }
    static D mulD (D a, D b) { return _mm512_mul_pd (a, b); }
    static D divD (D a, D b) { return _mm512_div_pd (a, b); }

    /** 2^k for the integer k held in the low bits of k + 1.5 * 2^52. */
    static D powerOfTwoFromMagic (D magic)
    {
        return _mm512_castsi512_pd (_mm512_slli_epi64 (_mm512_add_epi64 (_mm512_castpd_si512 (magic), _mm512_set1_epi64 (1023)), 52));
    }
};
} // namespace

#include "engine/dsp/DecibelKernelsBody.h"

const DecibelKernels::detail::KernelTable DecibelKernels::detail::avx512Table = kernelTable<Avx512>();

#else

const DecibelKernels::detail::KernelTable DecibelKernels::detail::avx512Table {};

#endif
