# Helpers that give the project's own targets one set of warnings and one way
# to declare libraries and tests. Generated code does not go through them.

set(PELKO_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Werror)

# pelko_library(<name> SOURCES ... [DEPS ...])
# A library with no sources yet is made of headers only.
function(pelko_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${PELKO_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# pelko_test(<name> SOURCES ... [DEPS ...]): a gtest binary run by ctest.
function(pelko_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${PELKO_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# pelko_tests_beside(<library> [DEPS ...]): one test binary per *_test.cc in
# the current source directory, named after the file, linked with <library>.
function(pelko_tests_beside library)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc")
  foreach(test_source IN LISTS test_sources)
    get_filename_component(test_name "${test_source}" NAME_WE)
    pelko_test(${test_name} SOURCES "${test_source}" DEPS ${library} ${ARG_DEPS})
  endforeach()
endfunction()
