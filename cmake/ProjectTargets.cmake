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

# pelko_component(<name> [DEPS ...])
# The library of a whole directory tree (base/, strings/, util/, i18n/): every
# *.cc below the current source directory but tests, benchmarks and fuzz
# targets. It is compiled hidden and with frame pointers (stack dumps walk
# them), and the pelko module links it whole, so units that only register
# flags or hooks at load are kept. Each *_test.cc below the directory is a
# test binary named after its path (strings/split_test.cc: strings_split_test),
# which also links the library whole, as the module does.
function(pelko_component name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "*.cc")
  set(tests ${sources})
  list(FILTER sources EXCLUDE REGEX "(_test|_benchmark|_fuzz)\\.cc$|(^|/)testing/")
  list(FILTER tests INCLUDE REGEX "_test\\.cc$")
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  # Abseil's flag type tags stay shared with abseil (see the header), so the
  # flag parser knows the components' flag types.
  target_compile_options(${name} PRIVATE ${PELKO_WARNINGS} -fno-omit-frame-pointer
    -include ${PROJECT_SOURCE_DIR}/base/abseil_type_ids.h)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  file(RELATIVE_PATH prefix "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(test_source IN LISTS tests)
    string(REGEX REPLACE "\\.cc$" "" test_name "${prefix}/${test_source}")
    string(REPLACE "/" "_" test_name "${test_name}")
    pelko_test(${test_name} SOURCES "${test_source}")
    pelko_link_whole(${test_name} ${name})
  endforeach()
endfunction()

# pelko_link_whole(<target> <static library>...): links each library with
# every one of its objects, and its dependencies as usual.
function(pelko_link_whole target)
  foreach(library IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE ${library})
    # One SHELL: group per library: CMake de-duplicates single options,
    # which would leave the second library outside the whole-archive pair.
    target_link_options(${target} PRIVATE
      "SHELL:LINKER:--whole-archive $<TARGET_FILE:${library}> LINKER:--no-whole-archive")
  endforeach()
endfunction()

# pelko_link_components(<target>): links every component library that
# exists, whole.
function(pelko_link_components target)
  foreach(component IN ITEMS pelko_base pelko_strings pelko_util pelko_i18n)
    if(TARGET ${component})
      pelko_link_whole(${target} ${component})
    endif()
  endforeach()
endfunction()
