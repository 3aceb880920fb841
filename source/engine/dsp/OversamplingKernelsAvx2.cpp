// The oversampling kernels for AVX2: the same four-lane code in three-operand (VEX)
// instructions. Called only when the CPU and the operating system support AVX2 (64-bit builds).

#include "engine/dsp/OversamplingKernels.h"

#if defined(__x86_64__) || defined(_M_X64)

#include "engine/dsp/OversamplingKernelsBody.h"

const OversamplingKernels::KernelTable OversamplingKernels::avx2Table = oversamplingKernelTable;

#else

const OversamplingKernels::KernelTable OversamplingKernels::avx2Table {};

#endif
