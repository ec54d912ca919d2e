/*
 * Formats the operands of failed comparison checks and compares C strings for the string checks.
 * Operands go through WriteCheckOpValue overloads into a CheckOpMessageBuilder. Its constructor,
 * ForVar2 and NewString supply the "<exprtext> (", " vs. " and ")" around the operands, so they
 * must be called in that order. The string checks share one comparison that yields null when the
 * result matches what was wanted.
 */
#include "base/check_op.h"

#include <strings.h>

#include <cstring>

#include "base/log_message.h"

namespace base {
namespace {

constexpr char kLoggingFile[] = "base/logging";

bool IsPrintable(int byte) { return byte >= 32 && byte <= 126; }

bool StringsEqual(const char* s1, const char* s2, bool ignore_case) {
  // The same pointer, two nulls included, counts as equal before any byte is read, and a single
  // null never equals anything, so strcmp never sees a null.
  if (s1 == s2) return true;
  if (s1 == nullptr || s2 == nullptr) return false;
  return (ignore_case ? strcasecmp(s1, s2) : std::strcmp(s1, s2)) == 0;
}

std::unique_ptr<std::string> StringCheckFailure(const char* s1, const char* s2,
                                                const char* exprtext) {
  auto text = std::make_unique<std::string>(exprtext);
  text->append(" (");
  // A null string adds nothing: CheckStrEq(null, "", "a == b") gives "a == b ( vs. )".
  if (s1 != nullptr) text->append(s1);
  text->append(" vs. ");
  if (s2 != nullptr) text->append(s2);
  text->append(")");
  return text;
}

std::unique_ptr<std::string> CheckStrings(const char* s1, const char* s2,
                                          const char* exprtext,
                                          bool ignore_case, bool want_equal) {
  // want_equal is false for the Ne forms, so equal strings fail them.
  if (StringsEqual(s1, s2, ignore_case) == want_equal) return nullptr;
  return StringCheckFailure(s1, s2, exprtext);
}

}  // namespace

void WriteCheckOpValue(std::ostream& os, char v) {
  // Converting to unsigned char first keeps the byte text non-negative: a char of -56 prints as
  // char value 200.
  const auto byte = static_cast<unsigned char>(v);
  if (IsPrintable(byte)) {
    os << "'" << v << "'";
  } else {
    os << "char value " << static_cast<int>(byte);
  }
}

void WriteCheckOpValue(std::ostream& os, signed char v) {
  // A negative value fails the printable test and prints signed, as signed char value -1.
  if (IsPrintable(v)) {
    os << "'" << static_cast<char>(v) << "'";
  } else {
    os << "signed char value " << static_cast<int>(v);
  }
}

void WriteCheckOpValue(std::ostream& os, unsigned char v) {
  if (IsPrintable(v)) {
    os << "'" << static_cast<char>(v) << "'";
  } else {
    os << "unsigned char value " << static_cast<int>(v);
  }
}

void WriteCheckOpValue(std::ostream& os, const char* v) {
  os << (v != nullptr ? v : "(null)");
}

void WriteCheckOpValue(std::ostream& os, std::nullptr_t) { os << "(null)"; }

void WriteCheckOpValue(std::ostream& os, const signed char* v) {
  // Cast to const void*, these go to the pointer branch of the template, giving "(null)" or the
  // address.
  WriteCheckOpValue(os, static_cast<const void*>(v));
}

void WriteCheckOpValue(std::ostream& os, const unsigned char* v) {
  WriteCheckOpValue(os, static_cast<const void*>(v));
}

CheckOpMessageBuilder::CheckOpMessageBuilder(const char* exprtext) {
  stream_ << exprtext << " (";
}

std::ostream& CheckOpMessageBuilder::ForVar2() {
  stream_ << " vs. ";
  return stream_;
}

std::unique_ptr<std::string> CheckOpMessageBuilder::NewString() {
  stream_ << ")";
  return std::make_unique<std::string>(stream_.str());
}

std::unique_ptr<std::string> CheckStrEq(const char* s1, const char* s2,
                                        const char* exprtext) {
  return CheckStrings(s1, s2, exprtext, /*ignore_case=*/false,
                      /*want_equal=*/true);
}

std::unique_ptr<std::string> CheckStrNe(const char* s1, const char* s2,
                                        const char* exprtext) {
  return CheckStrings(s1, s2, exprtext, /*ignore_case=*/false,
                      /*want_equal=*/false);
}

std::unique_ptr<std::string> CheckStrCaseEq(const char* s1, const char* s2,
                                            const char* exprtext) {
  return CheckStrings(s1, s2, exprtext, /*ignore_case=*/true,
                      /*want_equal=*/true);
}

std::unique_ptr<std::string> CheckStrCaseNe(const char* s1, const char* s2,
                                            const char* exprtext) {
  return CheckStrings(s1, s2, exprtext, /*ignore_case=*/true,
                      /*want_equal=*/false);
}

void CheckNotNullFailed(const char* file, int line, const char* names) {
  // The message is made at this file's line, and then AtLocation is given the caller's file and
  // line.
  LogMessageFatal message(kLoggingFile, __LINE__);
  message.AtLocation(file, line) << "Check failed: "
                                 << "'" << names << "' Must be non-null"
                                 << " ";
}

}  // namespace base
