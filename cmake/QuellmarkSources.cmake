# The plug-in's own sources, shared by the Linux build and the Windows cross build.
set(QUELLMARK_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")
include("${CMAKE_CURRENT_LIST_DIR}/QuellmarkKernels.cmake")

set(QUELLMARK_SOURCES
    ${QUELLMARK_ROOT}/source/engine/PluginProcessor.cpp
    ${QUELLMARK_ROOT}/source/engine/ParameterLayouts.cpp
    ${QUELLMARK_ROOT}/source/engine/ParameterWiring.cpp
    ${QUELLMARK_ROOT}/source/engine/ParameterWrites.cpp
    ${QUELLMARK_ROOT}/source/engine/LatencyReports.cpp
    ${QUELLMARK_ROOT}/source/engine/MeterFeed.cpp
    ${QUELLMARK_ROOT}/source/engine/SavedState.cpp
    ${QUELLMARK_ROOT}/source/engine/BypassDelay.cpp
    ${QUELLMARK_ROOT}/source/engine/GainStage.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/SimpleCompressor.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/ReductionStage.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/DryWetMix.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/ParameterApplication.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/AutomaticSettings.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/CrestFactorDetector.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/TempoSync.cpp
    ${QUELLMARK_ROOT}/source/engine/dsp/Crossfade.cpp
    ${QUELLMARK_KERNEL_SOURCES}
    ${QUELLMARK_ROOT}/source/gui/PluginEditor.cpp
    ${QUELLMARK_ROOT}/source/gui/SimpleGUI.cpp
    ${QUELLMARK_ROOT}/source/gui/AdvancedGUI.cpp
    ${QUELLMARK_ROOT}/source/gui/FactorSwitches.cpp
    ${QUELLMARK_ROOT}/source/gui/AdvancedGUIMeterFeed.cpp
    ${QUELLMARK_ROOT}/source/gui/MeterSmoothers.cpp
    ${QUELLMARK_ROOT}/source/gui/SyncGroup.cpp
    ${QUELLMARK_ROOT}/source/gui/TempoBox.cpp
    ${QUELLMARK_ROOT}/source/gui/CompoundSliders.cpp
    ${QUELLMARK_ROOT}/source/gui/GainMeters.cpp
    ${QUELLMARK_ROOT}/source/gui/Histogram.cpp
    ${QUELLMARK_ROOT}/source/gui/KeptImage.cpp
    ${QUELLMARK_ROOT}/source/gui/Logo.cpp
    ${QUELLMARK_ROOT}/source/gui/Meter.cpp
    ${QUELLMARK_ROOT}/source/gui/WindowViewability.cpp
    ${QUELLMARK_ROOT}/source/gui/lookandfeel/Fonts.cpp
    ${QUELLMARK_ROOT}/source/gui/lookandfeel/SliderLooks.cpp
    ${QUELLMARK_ROOT}/source/gui/lookandfeel/ButtonLooks.cpp
    ${QUELLMARK_ROOT}/source/gui/lookandfeel/MenuLooks.cpp)

# The editor's SVG artwork, compiled in as BinaryData::orvLogoSVG_svg and
# BinaryData::Quellmark_svg_svg.
set(QUELLMARK_RESOURCES
    ${QUELLMARK_ROOT}/resources/orvLogoSVG.svg
    ${QUELLMARK_ROOT}/resources/Quellmark_svg.svg)

# Compile definitions every build of the plug-in carries.
set(QUELLMARK_DEFINITIONS
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    "kVstVersionString=\"VST 3.7.8\"")

# Identity of the plug-in, as juce_add_plugin takes it; its version is the project's.
set(QUELLMARK_PLUGIN_IDENTITY
    COMPANY_NAME "Orv"
    COMPANY_WEBSITE "orv.example"
    COMPANY_EMAIL "info@orv.example"
    PLUGIN_NAME "Quellmark"
    PRODUCT_NAME "Quellmark"
    PLUGIN_MANUFACTURER_CODE Orvs
    PLUGIN_CODE Qlmk
    DESCRIPTION "Compressor"
    VERSION ${PROJECT_VERSION}
    VST3_CATEGORIES Fx Dynamics
    AAX_IDENTIFIER com.Orv.OrvCompressor
    AAX_CATEGORY ePlugInCategory_Dynamics
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE)
