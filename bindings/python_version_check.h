#ifndef PELKO_BINDINGS_PYTHON_VERSION_CHECK_H_
#define PELKO_BINDINGS_PYTHON_VERSION_CHECK_H_

#include <optional>
#include <string>
#include <string_view>

namespace pelko {
namespace bindings {

// The module runs only under the interpreter version it was compiled for:
// `interpreter_version` (the interpreter's whole version text) must be
// `compiled_for` ("major.minor") exactly, or begin with it followed by a
// non-digit, so "3.1" never accepts "3.11". Returns nothing when it does,
// else the text of the ImportError that refuses the interpreter.
std::optional<std::string> CheckPythonVersion(
    std::string_view compiled_for, std::string_view interpreter_version);

}  // namespace bindings
}  // namespace pelko

#endif  // PELKO_BINDINGS_PYTHON_VERSION_CHECK_H_
