#ifndef PELKO_BINDINGS_PACKAGE_TREE_H_
#define PELKO_BINDINGS_PACKAGE_TREE_H_

#include <pybind11/pybind11.h>

#include <string>
#include <unordered_map>

namespace pelko {
namespace bindings {

// Creates every submodule of the package under `root`, parents before their
// children, each without a doc text, registered in sys.modules under its full
// dotted name and set as an attribute of its parent. Returns them by their
// path below the root ("client.base.buffer").
std::unordered_map<std::string, pybind11::module_> CreatePackageTree(
    pybind11::module_ root);

}  // namespace bindings
}  // namespace pelko

#endif  // PELKO_BINDINGS_PACKAGE_TREE_H_
