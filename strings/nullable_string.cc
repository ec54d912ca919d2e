/*
 * Copy assignment mirrors whether a string is held. It resets for a null source and otherwise
 * reuses the string_view assignment, which allocates only when no string is held yet.
 */
#include "strings/nullable_string.h"

NullableString& NullableString::operator=(const NullableString& other) {
  if (this == &other) return *this;
  if (other.value_ == nullptr) {
    value_.reset();
  } else {
    *this = std::string_view(*other.value_);
  }
  return *this;
}

NullableString& NullableString::operator=(std::string_view value) {
  if (value_ == nullptr) value_ = std::make_unique<std::string>();
  value_->assign(value.data(), value.size());
  return *this;
}

const std::string& NullableString::EmptyString() {
  // The string is heap-allocated and never deleted, so no destructor runs at exit.
  static const std::string* const empty = new std::string();
  return *empty;
}
