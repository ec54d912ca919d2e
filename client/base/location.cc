/*
 * Renders a Location as "file:line:function"; a null function name leaves the last part empty.
 */
#include "client/base/location.h"

namespace pelko {

std::string Location::ToString() const {
  if (file_name == nullptr) return std::string();
  std::string text = file_name;
  text += ':';
  text += std::to_string(line);
  text += ':';
  if (function_name != nullptr) text += function_name;
  return text;
}

}  // namespace pelko
