#ifndef PELKO_BINDINGS_CLIENT_BASE_TEXT_OR_NONE_H_
#define PELKO_BINDINGS_CLIENT_BASE_TEXT_OR_NONE_H_

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

namespace pelko {
namespace bindings {

// A text argument that may also be None, for "no data". It converts as a
// string does (str as UTF-8, bytes unchanged) and shows as one in
// signatures; None is accepted only when conversions are allowed, as for a
// `const char*` parameter. Unlike a `const char*` it keeps the byte length.
struct TextOrNone {
  std::optional<std::string> bytes;
};

}  // namespace bindings
}  // namespace pelko

namespace pybind11 {
namespace detail {

template <>
struct type_caster<pelko::bindings::TextOrNone> {
  PYBIND11_TYPE_CASTER(pelko::bindings::TextOrNone, const_name("str"));

  bool load(handle source, bool convert) {
    if (source.is_none()) {
      value.bytes.reset();
      return convert;
    }
    make_caster<std::string> text;
    if (!text.load(source, convert)) return false;
    value.bytes = cast_op<std::string&&>(std::move(text));
    return true;
  }
};

}  // namespace detail
}  // namespace pybind11

#endif  // PELKO_BINDINGS_CLIENT_BASE_TEXT_OR_NONE_H_
