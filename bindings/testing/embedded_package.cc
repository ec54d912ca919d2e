#include "bindings/testing/embedded_package.h"

#include <pybind11/embed.h>

#include <unordered_map>

#include "bindings/package_tree.h"

namespace pelko {
namespace bindings {

pybind11::module_ EmbeddedSubmodule(const std::string& path) {
  // Never finalised: objects that tests keep may outlive any test.
  static const auto* const tree = [] {
    pybind11::initialize_interpreter();
    static PyModuleDef definition;
    return new std::unordered_map<std::string, pybind11::module_>(
        CreatePackageTree(pybind11::module_::create_extension_module(
            "pelko", /*doc=*/nullptr, &definition)));
  }();
  return tree->at(path);
}

}  // namespace bindings
}  // namespace pelko
