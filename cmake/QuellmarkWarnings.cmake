# Warnings for the project's own translation units. JUCE's module sources are
# compiled without them: they are the framework's business, not ours.
#
#   quellmark_own_warnings([TARGET <target>] <sources>...)
#
# Source file properties belong to a CMake directory. By default they are set for the calling
# directory; a source added to a target created elsewhere (the plug-in's format targets are
# created by juce_add_plugin in the directory that calls quellmark_add_plugin) names that
# target, so that its directory's compilation sees them.
#
# With QUELLMARK_WERROR on (CI), every warning in our own files is an error.
option(QUELLMARK_WERROR "Treat warnings in the project's own sources as errors" OFF)

function(quellmark_own_warnings)
    cmake_parse_arguments(ARG "" "TARGET" "" ${ARGN})

    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set(flags -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                  -Woverloaded-virtual -Wcast-align -Wunreachable-code
                  -Wzero-as-null-pointer-constant -Wno-dangling-pointer)
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set(flags -Wall -Wextra -Wpedantic -Wshadow-all -Wconversion -Wsign-conversion
                  -Woverloaded-virtual -Wcast-align -Wunreachable-code
                  -Wzero-as-null-pointer-constant -Wextra-semi
                  -Winconsistent-missing-destructor-override)
    endif()

    if(QUELLMARK_WERROR)
        list(APPEND flags -Werror)
    endif()

    if(ARG_TARGET)
        set_source_files_properties(${ARG_UNPARSED_ARGUMENTS} TARGET_DIRECTORY ${ARG_TARGET}
                                    PROPERTIES COMPILE_OPTIONS "${flags}")
    else()
        set_source_files_properties(${ARG_UNPARSED_ARGUMENTS} PROPERTIES COMPILE_OPTIONS "${flags}")
    endif()
endfunction()
