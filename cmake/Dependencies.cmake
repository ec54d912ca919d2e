# Every dependency comes from Debian's packages.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(Protobuf REQUIRED)
find_package(absl REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS context)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)

# Project code includes the protocol-buffer headers as <protobuf/...> and
# names the library through schemas/protobuf.h.
file(GLOB PELKO_PROTOBUF_MESSAGE_HEADER
     "${Protobuf_INCLUDE_DIRS}/*/protobuf/message.h")
get_filename_component(PELKO_PROTOBUF_HEADERS_PARENT
                       "${PELKO_PROTOBUF_MESSAGE_HEADER}" DIRECTORY)
get_filename_component(PELKO_PROTOBUF_HEADERS_PARENT
                       "${PELKO_PROTOBUF_HEADERS_PARENT}" DIRECTORY)
add_library(pelko_protobuf INTERFACE)
target_include_directories(pelko_protobuf SYSTEM INTERFACE
                           "${PELKO_PROTOBUF_HEADERS_PARENT}")
target_link_libraries(pelko_protobuf INTERFACE protobuf::libprotobuf)

# The interpreter named on the command line (Debian's), what extension
# modules for it need, and its library for the tests that embed it.
find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Module
             Development.Embed)

# The binding library of the pelko module (headers only).
find_package(pybind11 CONFIG REQUIRED)

# Unicode data behind the UTF-8 and case utilities.
find_package(ICU 72 REQUIRED COMPONENTS uc)
