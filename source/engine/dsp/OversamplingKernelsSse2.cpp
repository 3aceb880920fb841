// The oversampling kernels for SSE2, the x86-64 baseline and the only set of 32-bit builds.

#include "engine/dsp/OversamplingKernels.h"

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)

#include "engine/dsp/OversamplingKernelsBody.h"

const OversamplingKernels::KernelTable OversamplingKernels::sse2Table = oversamplingKernelTable;

#else

const OversamplingKernels::KernelTable OversamplingKernels::sse2Table {};

#endif
