# Instrumented builds, chosen when the build is configured:
#
#   -DPELKO_SANITIZE=address,undefined  every target built and linked with
#                                       these sanitizers (scripts/sanitize.sh;
#                                       thread for scripts/tsan.sh)
#   -DPELKO_FUZZ=ON                     the fuzz targets become libFuzzer
#                                       programs and every target carries the
#                                       fuzzer's coverage (clang only;
#                                       scripts/fuzz.sh)

set(PELKO_SANITIZE "" CACHE STRING
    "Sanitizers for every target, as -fsanitize= takes them")
option(PELKO_FUZZ "Build the fuzz targets as libFuzzer programs (clang)" OFF)

if(PELKO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PELKO_FUZZ needs clang; configure with CXX=clang++")
  endif()
  if(NOT PELKO_SANITIZE)
    set(PELKO_SANITIZE "address,undefined")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(PELKO_SANITIZE)
  # Every finding stops the program, so a test that meets one fails.
  add_compile_options(-fsanitize=${PELKO_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${PELKO_SANITIZE})
  # g++ 12 warns of uninitialised reads inside the standard library's
  # std::regex and std::function once the sanitizers instrument them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
