#ifndef PELKO_STRINGS_NULLABLE_STRING_H_
#define PELKO_STRINGS_NULLABLE_STRING_H_

// A string value held behind one pointer, where no string stands for the
// empty string: an unset value costs a pointer, a set one a heap string.

#include <memory>
#include <string>
#include <string_view>

class NullableString {
 public:
  NullableString() = default;
  NullableString(const NullableString& other) { *this = other; }
  NullableString& operator=(const NullableString& other);
  // Holds a string from now on, even an empty one.
  NullableString& operator=(std::string_view value);

  // Drops the string: the value is empty again.
  void reset() { value_.reset(); }

  // Whether no string is held.
  bool is_null() const { return value_ == nullptr; }

  // The value; the shared empty string when none is held.
  const std::string& value() const {
    return value_ != nullptr ? *value_ : EmptyString();
  }

  // One process-wide empty string, made on first use and never freed.
  static const std::string& EmptyString();

  // A null holder equals one holding an empty string.
  friend bool operator==(const NullableString& a, const NullableString& b) {
    return a.value() == b.value();
  }
  friend bool operator!=(const NullableString& a, const NullableString& b) {
    return !(a == b);
  }

 private:
  std::unique_ptr<std::string> value_;
};

#endif  // PELKO_STRINGS_NULLABLE_STRING_H_
