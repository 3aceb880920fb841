# The vector kernels: one translation unit per instruction set, chosen at run time
# (source/engine/dsp/InstructionSets.h). Their compile options come on top of the warnings, so
# call this after quellmark_own_warnings.
set(QUELLMARK_KERNEL_SOURCES
    ${QUELLMARK_ROOT}/source/engine/dsp/InstructionSets.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/DecibelKernels.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/DecibelKernelsSse2.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/DecibelKernelsAvx2.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/DecibelKernelsAvx512.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/HalfBandOversampler.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/OversamplingKernelsSse2.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/OversamplingKernelsAvx2.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/OversamplingKernelsAvx512.cpp)

function(quellmark_kernel_options)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        return()
    endif()

    # No fused multiply-add where the source does not ask for one: the scalar expressions and
    # the float arithmetic of the curve round every product and sum on its own.
    set_property(SOURCE ${QUELLMARK_KERNEL_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -ffp-contract=off)

    # Each instruction set's files, by the name they end with.
    foreach(set Sse2 Avx2 Avx512)
        set(sources${set} ${QUELLMARK_KERNEL_SOURCES})
        list(FILTER sources${set} INCLUDE REGEX "${set}\\.cpp$")
    endforeach()

    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set_property(SOURCE ${sourcesSse2} APPEND PROPERTY COMPILE_OPTIONS -msse2)
        return() # 32-bit builds stop at SSE2: the wider files compile to empty tables
    endif()

    set_property(SOURCE ${sourcesAvx2} APPEND PROPERTY COMPILE_OPTIONS -mavx2 -mfma)
    set_property(SOURCE ${sourcesAvx512} APPEND PROPERTY COMPILE_OPTIONS -mavx512f -mavx512vl -mavx2 -mfma)

    # 64-bit Windows keeps the stack 16-byte aligned only, and GCC may spill 32- and 64-byte
    # registers with aligned moves: have the assembler make every vector move unaligned.
    if(MINGW)
        set_property(SOURCE ${sourcesAvx2} ${sourcesAvx512} APPEND PROPERTY COMPILE_OPTIONS -Wa,-muse-unaligned-vector-move)
    endif()
endfunction()
