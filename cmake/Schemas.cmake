# The schema toolchain: protoc over the `schemas/` root, with the client's
# schema files in `client/proto/` mapped onto their import path.

set(PELKO_CLIENT_PROTO_IMPORT_PATH "apps/haldo/pelko/client/proto")
set(PELKO_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")

# Disk location of the schema file imported as <import_path>.
function(pelko_schema_source import_path out_var)
  string(LENGTH "${PELKO_CLIENT_PROTO_IMPORT_PATH}/" prefix_length)
  string(SUBSTRING "${import_path}" 0 ${prefix_length} prefix)
  if(prefix STREQUAL "${PELKO_CLIENT_PROTO_IMPORT_PATH}/")
    string(SUBSTRING "${import_path}" ${prefix_length} -1 rest)
    set(${out_var} "${PROJECT_SOURCE_DIR}/client/proto/${rest}" PARENT_SCOPE)
  else()
    set(${out_var} "${PROJECT_SOURCE_DIR}/schemas/${import_path}" PARENT_SCOPE)
  endif()
endfunction()

# pelko_schema_library(<name> FILES <import paths...>)
#
# Generates C++ for every file and compiles it into the OBJECT library <name>.
# A final binary (a test, the module) links <name> itself, which puts every
# generated unit into it, so every file registers with the generated pool at
# load. A library that only uses the generated classes links <name>_headers.
# Sets <name>_FILES to the import paths.
function(pelko_schema_library name)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(all_sources "")
  foreach(import_path IN LISTS ARG_FILES)
    pelko_schema_source("${import_path}" source)
    list(APPEND all_sources "${source}")
  endforeach()

  set(generated "")
  foreach(import_path IN LISTS ARG_FILES)
    string(REGEX REPLACE "\\.proto$" "" stem "${import_path}")
    set(outputs "${PELKO_GENERATED_DIR}/${stem}.pb.cc"
                "${PELKO_GENERATED_DIR}/${stem}.pb.h")
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -E make_directory "${PELKO_GENERATED_DIR}"
      COMMAND protobuf::protoc
              "--cpp_out=${PELKO_GENERATED_DIR}"
              "-I${PROJECT_SOURCE_DIR}/schemas"
              "-I${PELKO_CLIENT_PROTO_IMPORT_PATH}=${PROJECT_SOURCE_DIR}/client/proto"
              "-I${Protobuf_INCLUDE_DIRS}"
              "${import_path}"
      DEPENDS ${all_sources} protobuf::protoc
      COMMENT "Generating C++ for ${import_path}"
      VERBATIM)
    list(APPEND generated ${outputs})
  endforeach()

  add_library(${name} OBJECT ${generated})
  # The module exports its entry point and units, not the generated classes.
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} SYSTEM PUBLIC "${PELKO_GENERATED_DIR}")
  target_link_libraries(${name} PUBLIC pelko_protobuf)

  add_library(${name}_headers INTERFACE)
  target_include_directories(${name}_headers SYSTEM INTERFACE "${PELKO_GENERATED_DIR}")
  target_link_libraries(${name}_headers INTERFACE pelko_protobuf)
  add_dependencies(${name}_headers ${name})
  set(${name}_FILES "${ARG_FILES}" PARENT_SCOPE)
endfunction()
