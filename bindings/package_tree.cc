#include "bindings/package_tree.h"

namespace pelko {
namespace bindings {
namespace {

// In creation order; a parent always precedes its children.
constexpr const char* kSubmodules[] = {
    "client",
    "client.base",
    "client.base.buffer",
    "client.base.chunked_buffer",
    "client.base.instrumentation",
    "client.base.location",
    "client.base.logging",
    "client.base.task_executor",
    "client.common",
    "client.common.http_client",
    "client.common.http_delegate",
    "client.common.metrics_delegate",
    "client.proto",
    "client.proto.field_event_proto",
    "client.proto.invalidations_proto",
    "client.proto.status_proto",
    "client.proto.trace_event_proto",
    "invalidations",
    "invalidations.wtp",
    "invalidations.push_notification_manager",
};

}  // namespace

std::unordered_map<std::string, pybind11::module_> CreatePackageTree(
    pybind11::module_ root) {
  std::unordered_map<std::string, pybind11::module_> tree;
  for (const std::string path : kSubmodules) {
    const std::string::size_type dot = path.rfind('.');
    pybind11::module_ parent =
        dot == std::string::npos ? root : tree.at(path.substr(0, dot));
    // def_submodule adds the module to sys.modules under its full name, so
    // importing it later needs no search.
    tree.emplace(
        path, parent.def_submodule(
                  path.substr(dot == std::string::npos ? 0 : dot + 1).c_str()));
  }
  return tree;
}

}  // namespace bindings
}  // namespace pelko
