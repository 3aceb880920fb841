# The plug-in's shared code and its VST3 and AAX modules, made the same way by the Linux build
# and by the Windows cross build. JUCE's CMake API must be loaded before this is called.
include("${CMAKE_CURRENT_LIST_DIR}/QuellmarkSources.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/QuellmarkWarnings.cmake")

# The faces the looks draw with where Tahoma is missing: DejaVu Sans Condensed Bold and Book
# from Debian's fonts-dejavu-extra (installed by scripts/setup), compiled in as
# QuellmarkFonts::DejaVuSansCondensedBold_ttf and QuellmarkFonts::DejaVuSansCondensed_ttf. Windows
# has Tahoma, so the Windows modules leave them out (1.3 MB each).
if(WIN32)
    set(QUELLMARK_EMBED_FONTS_DEFAULT OFF)
else()
    set(QUELLMARK_EMBED_FONTS_DEFAULT ON)
endif()
option(QUELLMARK_EMBED_FONTS "Compile the looks' stand-in faces into the plug-in" ${QUELLMARK_EMBED_FONTS_DEFAULT})
set(QUELLMARK_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH
    "Folder holding DejaVuSansCondensed-Bold.ttf and DejaVuSansCondensed.ttf")

function(quellmark_add_font_data target)
    set(fonts "${QUELLMARK_FONT_DIR}/DejaVuSansCondensed-Bold.ttf" "${QUELLMARK_FONT_DIR}/DejaVuSansCondensed.ttf")

    foreach(font IN LISTS fonts)
        if(NOT EXISTS "${font}")
            message(FATAL_ERROR "${font} not found: install fonts-dejavu-extra (scripts/setup), "
                                "set QUELLMARK_FONT_DIR, or turn QUELLMARK_EMBED_FONTS off")
        endif()
    endforeach()

    juce_add_binary_data(${target} NAMESPACE QuellmarkFonts HEADER_NAME QuellmarkFonts.h SOURCES ${fonts})
    # An updated font package makes CMake run again, which writes the data anew.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fonts})
endfunction()

function(quellmark_add_plugin)
    juce_add_plugin(Quellmark
        ${QUELLMARK_PLUGIN_IDENTITY}
        FORMATS VST3
        COPY_PLUGIN_AFTER_BUILD FALSE)

    juce_add_binary_data(QuellmarkArtwork SOURCES ${QUELLMARK_RESOURCES})
    # The artwork's sources are generated again only when CMake runs (which rewrites their
    # file list): an edited SVG makes it run.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUELLMARK_RESOURCES})

    if(QUELLMARK_EMBED_FONTS)
        quellmark_add_font_data(QuellmarkFonts)
        target_link_libraries(Quellmark PUBLIC QuellmarkFonts)
        target_compile_definitions(Quellmark PUBLIC QUELLMARK_EMBEDDED_FONTS=1)
    else()
        target_compile_definitions(Quellmark PUBLIC QUELLMARK_EMBEDDED_FONTS=0)
    endif()

    target_sources(Quellmark PRIVATE ${QUELLMARK_SOURCES})
    target_include_directories(Quellmark PUBLIC ${QUELLMARK_ROOT}/source)
    target_compile_definitions(Quellmark PUBLIC ${QUELLMARK_DEFINITIONS})
    target_link_libraries(Quellmark
        PUBLIC
            QuellmarkArtwork
        PRIVATE
            juce::juce_audio_processors
            juce::juce_gui_basics
            juce::juce_dsp
            juce::juce_recommended_config_flags)
    quellmark_own_warnings(${QUELLMARK_SOURCES})
    quellmark_kernel_options()

    add_subdirectory(${QUELLMARK_ROOT}/formats/vst3 formats/vst3)
    add_subdirectory(${QUELLMARK_ROOT}/formats/aax formats/aax)
endfunction()

# A program that uses the plug-in's code directly (tests, benchmarks): it links the shared code,
# which already holds the compiled JUCE modules, and sees it as the plug-in does.
function(quellmark_use_shared_code target)
    target_link_libraries(${target} PRIVATE Quellmark)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Quellmark,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Quellmark,COMPILE_DEFINITIONS>)
endfunction()
