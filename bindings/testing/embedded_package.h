#ifndef PELKO_BINDINGS_TESTING_EMBEDDED_PACKAGE_H_
#define PELKO_BINDINGS_TESTING_EMBEDDED_PACKAGE_H_

#include <pybind11/pybind11.h>

#include <string>

namespace pelko {
namespace bindings {

// The submodule at `path` ("client.base.location") of a pelko package tree
// made in an interpreter embedded in the test process. The first call starts
// the interpreter, on the calling thread, which then holds its lock, and
// makes the tree; both last until the process ends. No unit runs: a test runs
// those it needs, each once per process, as types register only once.
pybind11::module_ EmbeddedSubmodule(const std::string& path);

}  // namespace bindings
}  // namespace pelko

#endif  // PELKO_BINDINGS_TESTING_EMBEDDED_PACKAGE_H_
