# The plug-in's version, as the top-level project() states it: the projects that cannot be that
# project (the Windows cross build, the checks of the Windows deliverables) read it from there, as
# scripts/package does, so that it is written in one place only. Sets QUELLMARK_VERSION and
# QUELLMARK_VERSION_MAJOR, _MINOR and _PATCH.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt" _quellmark_project
     REGEX "^project\\(Quellmark VERSION [0-9]+\\.[0-9]+\\.[0-9]+[ )]")

if(NOT _quellmark_project MATCHES "VERSION (([0-9]+)\\.([0-9]+)\\.([0-9]+))")
    message(FATAL_ERROR "No `project(Quellmark VERSION x.y.z` line in the top-level CMakeLists.txt")
endif()

set(QUELLMARK_VERSION "${CMAKE_MATCH_1}")
set(QUELLMARK_VERSION_MAJOR "${CMAKE_MATCH_2}")
set(QUELLMARK_VERSION_MINOR "${CMAKE_MATCH_3}")
set(QUELLMARK_VERSION_PATCH "${CMAKE_MATCH_4}")
