#ifndef PELKO_BASE_CHECK_OP_H_
#define PELKO_BASE_CHECK_OP_H_

// The failure texts of comparison checks: "<exprtext> (<first> vs.
// <second>)". A comparison returns null when it holds and the text
// otherwise, owned by the caller. Used by the BASE_CHECK_* macros of
// logging.h.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "absl/base/optimization.h"

namespace base {

// Operand texts: characters between quotes when printable (32 to 126), else
// "char value 10", "signed char value -1", "unsigned char value 200"; null
// pointers and C strings "(null)"; booleans 1 or 0; enumerations their
// number; anything else as the stream writes it.
void WriteCheckOpValue(std::ostream& os, char v);
void WriteCheckOpValue(std::ostream& os, signed char v);
void WriteCheckOpValue(std::ostream& os, unsigned char v);
void WriteCheckOpValue(std::ostream& os, const char* v);
void WriteCheckOpValue(std::ostream& os, std::nullptr_t);
// Byte pointers are written as addresses: their bytes need not end in NUL.
void WriteCheckOpValue(std::ostream& os, const signed char* v);
void WriteCheckOpValue(std::ostream& os, const unsigned char* v);

inline void WriteCheckOpValue(std::ostream& os, char* v) {
  WriteCheckOpValue(os, static_cast<const char*>(v));
}
inline void WriteCheckOpValue(std::ostream& os, signed char* v) {
  WriteCheckOpValue(os, static_cast<const signed char*>(v));
}
inline void WriteCheckOpValue(std::ostream& os, unsigned char* v) {
  WriteCheckOpValue(os, static_cast<const unsigned char*>(v));
}

template <typename T>
void WriteCheckOpValue(std::ostream& os, const T& v) {
  if constexpr (std::is_enum_v<T>) {
    os << static_cast<std::underlying_type_t<T>>(v);
  } else if constexpr (std::is_pointer_v<T>) {
    if (v == nullptr) {
      os << "(null)";
    } else {
      os << static_cast<const void*>(v);
    }
  } else {
    os << v;
  }
}

// Builds "<exprtext> (<first> vs. <second>)": the first value goes into
// ForVar1(), the second into ForVar2().
class CheckOpMessageBuilder {
 public:
  explicit CheckOpMessageBuilder(const char* exprtext);
  CheckOpMessageBuilder(const CheckOpMessageBuilder&) = delete;
  CheckOpMessageBuilder& operator=(const CheckOpMessageBuilder&) = delete;

  std::ostream& ForVar1() { return stream_; }
  // Writes " vs. ".
  std::ostream& ForVar2();
  // Writes ")" and returns the text.
  std::unique_ptr<std::string> NewString();

 private:
  std::ostringstream stream_;
};

template <typename T1, typename T2>
std::unique_ptr<std::string> MakeCheckOpString(const T1& v1, const T2& v2,
                                               const char* exprtext) {
  CheckOpMessageBuilder builder(exprtext);
  WriteCheckOpValue(builder.ForVar1(), v1);
  WriteCheckOpValue(builder.ForVar2(), v2);
  return builder.NewString();
}

// The comparisons of BASE_CHECK_EQ and its siblings: the text is built only
// when the comparison fails.
#define BASE_INTERNAL_DEFINE_CHECK_OP(name, op)                              \
  template <typename T1, typename T2>                                        \
  std::unique_ptr<std::string> Check##name##Impl(const T1& v1, const T2& v2, \
                                                 const char* exprtext) {     \
    if (ABSL_PREDICT_TRUE(v1 op v2)) return nullptr;                         \
    return MakeCheckOpString(v1, v2, exprtext);                              \
  }
BASE_INTERNAL_DEFINE_CHECK_OP(EQ, ==)
BASE_INTERNAL_DEFINE_CHECK_OP(NE, !=)
BASE_INTERNAL_DEFINE_CHECK_OP(LE, <=)
BASE_INTERNAL_DEFINE_CHECK_OP(LT, <)
BASE_INTERNAL_DEFINE_CHECK_OP(GE, >=)
BASE_INTERNAL_DEFINE_CHECK_OP(GT, >)
#undef BASE_INTERNAL_DEFINE_CHECK_OP

// C-string comparisons. Two strings are equal when they are the same pointer
// or both non-null with the same bytes (ignoring ASCII case for the Case
// forms). The failure text is "<exprtext> (<s1> vs. <s2>)", a null string
// giving nothing.
std::unique_ptr<std::string> CheckStrEq(const char* s1, const char* s2,
                                        const char* exprtext);
std::unique_ptr<std::string> CheckStrNe(const char* s1, const char* s2,
                                        const char* exprtext);
std::unique_ptr<std::string> CheckStrCaseEq(const char* s1, const char* s2,
                                            const char* exprtext);
std::unique_ptr<std::string> CheckStrCaseNe(const char* s1, const char* s2,
                                            const char* exprtext);

// Ends the process with "Check failed: '<names>' Must be non-null ".
[[noreturn]] void CheckNotNullFailed(const char* file, int line,
                                     const char* names);

template <typename T>
T CheckNotNull(const char* file, int line, const char* names, T&& value) {
  if (ABSL_PREDICT_FALSE(value == nullptr)) {
    CheckNotNullFailed(file, line, names);
  }
  return std::forward<T>(value);
}

}  // namespace base

#endif  // PELKO_BASE_CHECK_OP_H_
