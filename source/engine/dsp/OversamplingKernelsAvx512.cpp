// The oversampling kernels for AVX-512: the same four-lane code with 32 vector registers, so
// that the filter states of the longest chains stay in registers. Called only when the CPU and
// the operating system support AVX-512F with VL (64-bit builds).

#include "engine/dsp/OversamplingKernels.h"

#if defined(__x86_64__) || defined(_M_X64)

#include "engine/dsp/OversamplingKernelsBody.h"

const OversamplingKernels::KernelTable OversamplingKernels::avx512Table = oversamplingKernelTable;

#else

const OversamplingKernels::KernelTable OversamplingKernels::avx512Table {};

#endif
