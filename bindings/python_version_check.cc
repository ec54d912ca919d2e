/*
 * Accepts a version text that starts with the compiled-for version and has no digit right after
 * it; otherwise returns a message naming both texts.
 */
#include "bindings/python_version_check.h"

namespace pelko {
namespace bindings {

std::optional<std::string> CheckPythonVersion(
    std::string_view compiled_for, std::string_view interpreter_version) {
  const bool same_prefix =
      interpreter_version.substr(0, compiled_for.size()) == compiled_for;
  // For "3.1" against "3.11.2", index 3 holds '1', so the check refuses; the size test keeps an
  // exact match from indexing past the end.
  const bool digit_follows = interpreter_version.size() > compiled_for.size() &&
                             interpreter_version[compiled_for.size()] >= '0' &&
                             interpreter_version[compiled_for.size()] <= '9';
  if (same_prefix && !digit_follows) {
    return std::nullopt;
  }
  return "Python version mismatch: module was compiled for Python " +
         std::string(compiled_for) +
         ", but the interpreter version is incompatible: " +
         std::string(interpreter_version) + ".";
}

}  // namespace bindings
}  // namespace pelko
