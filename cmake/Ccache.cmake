# Compiles through ccache when the machine has it.
find_program(PELKO_CCACHE ccache)
if(PELKO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${PELKO_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${PELKO_CCACHE}")
endif()
