# CTest checks of the Windows modules, included by cmake/windows/CMakeLists.txt.
#   - every architecture: the module files inspected (tests/windows/check_pe.py)
#   - i686 only: the signal path's floating point is SSE2, not x87 (tests/windows/check_fp.py)
#   - every architecture, then: the modules loaded and driven by tests/windows/vst3_host.cpp and
#     tests/windows/aax_host.cpp under Wine (tests/windows/wine_host.py); the 32-bit VST3
#     module also on an emulated SSE2-only CPU
find_program(QUELLMARK_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(_tests "${QUELLMARK_WIN_REPO}/tests/windows")

add_test(NAME windows-vst3-pe-${QUELLMARK_WIN_BITS}
    COMMAND "${QUELLMARK_PYTHON3}" "${_tests}/check_pe.py"
            --kind vst3 --bits ${QUELLMARK_WIN_BITS}
            --objdump "${CMAKE_OBJDUMP}"
            "$<TARGET_FILE:Quellmark_VST3>")

add_test(NAME windows-aax-pe-${QUELLMARK_WIN_BITS}
    COMMAND "${QUELLMARK_PYTHON3}" "${_tests}/check_pe.py"
            --kind aax --bits ${QUELLMARK_WIN_BITS}
            --objdump "${CMAKE_OBJDUMP}"
            "$<TARGET_FILE:Quellmark_AAX>")

if(QUELLMARK_WIN_BITS EQUAL 32)
    # The signal path's object files (ours and the framework's DSP and audio modules), which
    # keep their symbols: SSE2 arithmetic, no x87, realigned stacks, a working denormal guard.
    set(_dsp_objects "$<FILTER:$<TARGET_OBJECTS:Quellmark>,INCLUDE,/source/engine/|/juce_dsp/|/juce_audio_basics/>")
    add_test(NAME windows-dsp-sse2-32
        COMMAND "${QUELLMARK_PYTHON3}" "${_tests}/check_fp.py"
                --objdump "${CMAKE_OBJDUMP}"
                --denormals "$<FILTER:$<TARGET_OBJECTS:Quellmark>,INCLUDE,/juce_audio_basics/>"
                "${_dsp_objects}"
        COMMAND_EXPAND_LISTS)
endif()

# The Windows test hosts, built for the architecture of the modules they load. Both are console
# programs: the VST3 host against the SDK's interface headers only, the AAX host around the
# recording host of the AAX tests.
set(_sdk "${QUELLMARK_JUCE_MODULES}/juce_audio_processors/format_types/VST3_SDK")
add_executable(vst3_host
    "${_tests}/vst3_host.cpp"
    "${_sdk}/pluginterfaces/base/funknown.cpp"
    "${_sdk}/pluginterfaces/base/coreiids.cpp")
target_include_directories(vst3_host SYSTEM PRIVATE "${_sdk}")
target_link_options(vst3_host PRIVATE -municode)
target_link_libraries(vst3_host PRIVATE ole32)
quellmark_own_warnings("${_tests}/vst3_host.cpp")

add_executable(aax_host "${_tests}/aax_host.cpp" "${QUELLMARK_ROOT}/tests/aax/RecordingHost.cpp")
target_include_directories(aax_host PRIVATE "${QUELLMARK_ROOT}" "${QUELLMARK_ROOT}/tests/aax")
target_link_options(aax_host PRIVATE -municode)
quellmark_own_warnings("${_tests}/aax_host.cpp")

# The hosts run the modules under Wine: the 64-bit ones under the native wine64, the 32-bit ones
# under the 32-bit Wine loader run by QEMU's user-mode emulation (scripts/windows/setup-wine32;
# scripts/test-windows says where it is). The checks of one build share one Wine prefix inside
# it, which the first of them makes.
#   wine_check(NAME KIND HOST MODULE [ARGUMENTS...])
function(wine_check name kind host module)
    add_test(NAME ${name}
        COMMAND "${QUELLMARK_PYTHON3}" "${_tests}/wine_host.py" --kind ${kind} --bits ${QUELLMARK_WIN_BITS}
                --host "$<TARGET_FILE:${host}>"
                --module "$<TARGET_FILE:${module}>"
                --prefix "${CMAKE_BINARY_DIR}/wineprefix"
                ${ARGN})
    set_tests_properties(${name} PROPERTIES TIMEOUT 1500 RESOURCE_LOCK wineprefix)
endfunction()

wine_check(windows-vst3-wine-host-${QUELLMARK_WIN_BITS} vst3 vst3_host Quellmark_VST3)
if(QUELLMARK_WIN_BITS EQUAL 32)
    # Once more on an emulated CPU with SSE2 and nothing newer, the least a 32-bit module may
    # expect: QEMU refuses the instructions of the later sets (SSE3, SSSE3, SSE4, AVX, POPCNT)
    # there, so one of them in the module would stop the host.
    wine_check(windows-vst3-wine-host-32-sse2 vst3 vst3_host Quellmark_VST3 --sse2-only)
    set_tests_properties(windows-vst3-wine-host-32-sse2 PROPERTIES ENVIRONMENT QEMU_I386_CPU=qemu32,-sse3)
endif()
wine_check(windows-aax-wine-host-${QUELLMARK_WIN_BITS} aax aax_host Quellmark_AAX)
