# CTest checks of the Windows modules, included by cmake/windows/CMakeLists.txt.
#   - every architecture: the module file inspected (tests/windows/check_pe.py)
#   - i686 only: the signal path's floating point is SSE2, not x87 (tests/windows/check_fp.py)
#   - x86_64 only: the modules loaded and driven by tests/windows/vst3_host.cpp and
#     tests/windows/aax_host.cpp under wine64 (this machine cannot execute 32-bit x86 code
#     at all, not even under Wine)
find_program(QUELLMARK_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(_tests "${QUELLMARK_WIN_REPO}/tests/windows")

add_test(NAME windows-vst3-pe-${QUELLMARK_WIN_BITS}
    COMMAND "${QUELLMARK_PYTHON3}" "${_tests}/check_pe.py"
            --kind vst3 --bits ${QUELLMARK_WIN_BITS}
            --objdump "${CMAKE_OBJDUMP}"
            "$<TARGET_FILE:Quellmark_VST3>")

if(QUELLMARK_WIN_BITS EQUAL 64)
    # The host is a console program against the SDK's interface headers only.
    set(_sdk "${QUELLMARK_JUCE_MODULES}/juce_audio_processors/format_types/VST3_SDK")
    add_executable(vst3_host
        "${_tests}/vst3_host.cpp"
        "${_sdk}/pluginterfaces/base/funknown.cpp"
        "${_sdk}/pluginterfaces/base/coreiids.cpp")
    target_include_directories(vst3_host SYSTEM PRIVATE "${_sdk}")
    target_link_options(vst3_host PRIVATE -municode)
    target_link_libraries(vst3_host PRIVATE ole32)
    quellmark_own_warnings("${_tests}/vst3_host.cpp")

    add_test(NAME windows-vst3-wine-host
        COMMAND "${QUELLMARK_PYTHON3}" "${_tests}/wine_host.py" --kind vst3
                --host "$<TARGET_FILE:vst3_host>"
                --module "$<TARGET_FILE:Quellmark_VST3>"
                --prefix "${CMAKE_BINARY_DIR}/wineprefix")
    # Both Wine checks share one prefix, which the first of them creates.
    set_tests_properties(windows-vst3-wine-host PROPERTIES TIMEOUT 1500 RESOURCE_LOCK wineprefix)
endif()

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

add_test(NAME windows-aax-pe-${QUELLMARK_WIN_BITS}
    COMMAND "${QUELLMARK_PYTHON3}" "${_tests}/check_pe.py"
            --kind aax --bits ${QUELLMARK_WIN_BITS}
            --objdump "${CMAKE_OBJDUMP}"
            "$<TARGET_FILE:Quellmark_AAX>")

if(QUELLMARK_WIN_BITS EQUAL 64)
    # The recording host of the AAX tests, driven from a Windows program.
    add_executable(aax_host "${_tests}/aax_host.cpp" "${QUELLMARK_ROOT}/tests/aax/RecordingHost.cpp")
    target_include_directories(aax_host PRIVATE "${QUELLMARK_ROOT}" "${QUELLMARK_ROOT}/tests/aax")
    target_link_options(aax_host PRIVATE -municode)
    quellmark_own_warnings("${_tests}/aax_host.cpp")

    add_test(NAME windows-aax-wine-host
        COMMAND "${QUELLMARK_PYTHON3}" "${_tests}/wine_host.py" --kind aax
                --host "$<TARGET_FILE:aax_host>"
                --module "$<TARGET_FILE:Quellmark_AAX>"
                --prefix "${CMAKE_BINARY_DIR}/wineprefix")
    set_tests_properties(windows-aax-wine-host PROPERTIES TIMEOUT 1500 RESOURCE_LOCK wineprefix)
endif()
