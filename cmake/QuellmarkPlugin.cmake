# The plug-in's shared code and its VST3 and AAX modules, made the same way by the Linux build
# and by the Windows cross build. JUCE's CMake API must be loaded before this is called.
include("${CMAKE_CURRENT_LIST_DIR}/QuellmarkSources.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/QuellmarkWarnings.cmake")

function(quellmark_add_plugin)
    juce_add_plugin(Quellmark
        ${QUELLMARK_PLUGIN_IDENTITY}
        FORMATS VST3
        COPY_PLUGIN_AFTER_BUILD FALSE)

    juce_add_binary_data(QuellmarkArtwork SOURCES ${QUELLMARK_RESOURCES})
    # The artwork's sources are generated again only when CMake runs (which rewrites their
    # file list): an edited SVG makes it run.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUELLMARK_RESOURCES})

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
