# Warnings for the project's own translation units. JUCE's module sources are
# compiled without them: they are the framework's business, not ours.
function(quellmark_own_warnings)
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
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${flags}")
endfunction()
