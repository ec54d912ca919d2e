#ifndef PELKO_BASE_LOGGING_H_
#define PELKO_BASE_LOGGING_H_

// Log statements and fatal checks of the base library and the utilities.
//
// Every form names its source file explicitly, by its library path without
// extension; the line is the statement's own, and the prefix shows the
// file's base name:
//
//   constexpr char kFile[] = "strings/split";
//   BASE_LOG(kFile, ERROR) << "bad delimiter " << d;  // "... split:42] bad..."
//   BASE_CHECK(kFile, avail() >= n) << "short by " << n - avail();
//   BASE_CHECK_EQ(kFile, v, i);      // "Check failed: v == i (3 vs. 4) "
//   BASE_RAW_CHECK(kFile, ok, "bad state");  // through abseil's raw logger
//
// The file argument must outlive the statement (a literal or a constant
// array). Severities are INFO, WARNING, ERROR, FATAL (never returns) and
// QFATAL (a quiet fatal message: exit status 1, no stack trace). Each form
// is one statement, safe as the body of an `if` with an `else`, and streams
// what follows it into the message. A check evaluates its operands once; a
// passing check streams nothing and costs one comparison.

#include <cstdlib>
#include <memory>
#include <string>

#include "absl/base/internal/raw_logging.h"
#include "absl/base/log_severity.h"
#include "absl/base/optimization.h"
#include "base/check_op.h"
#include "base/log_every.h"
#include "base/log_message.h"
#include "base/log_severity.h"

// BASE_LOG(file, severity): a log statement.
#define BASE_LOG(file, severity) BASE_INTERNAL_LOG_##severity(file)

// Rate-limited statements; each statement site keeps its own count.
// BASE_LOG_EVERY_N: the 1st, (n+1)th, (2n+1)th ... time it is reached.
#define BASE_LOG_EVERY_N(file, severity, n)                                  \
  BASE_INTERNAL_LOG_WHEN(BASE_INTERNAL_SITE_STATE(EveryNState).ShouldLog(n), \
                         file, severity)
// BASE_LOG_FIRST_N: the first n times.
#define BASE_LOG_FIRST_N(file, severity, n)                                  \
  BASE_INTERNAL_LOG_WHEN(BASE_INTERNAL_SITE_STATE(FirstNState).ShouldLog(n), \
                         file, severity)
// BASE_LOG_EVERY_POW_2: the 1st, 2nd, 4th, 8th ... time.
#define BASE_LOG_EVERY_POW_2(file, severity)                                   \
  BASE_INTERNAL_LOG_WHEN(BASE_INTERNAL_SITE_STATE(EveryPow2State).ShouldLog(), \
                         file, severity)
// BASE_LOG_EVERY_N_SEC: at most once every `seconds` (a double).
#define BASE_LOG_EVERY_N_SEC(file, severity, seconds)                    \
  BASE_INTERNAL_LOG_WHEN(                                                \
      BASE_INTERNAL_SITE_STATE(EveryNSecState).ShouldLog(seconds), file, \
      severity)

// BASE_CHECK(file, condition): "Check failed: <condition> " and whatever is
// streamed, then the stack trace and an abort.
#define BASE_CHECK(file, condition)     \
  switch (0)                            \
  case 0:                               \
  default:                              \
    if (ABSL_PREDICT_TRUE(condition)) { \
    } else                              \
      ::base::LogMessageFatal(file, __LINE__, #condition).stream()

// As BASE_CHECK, printing `text` as the condition: for a text that must
// read as the system prints it while the code tests what it means.
#define BASE_CHECK_AS(file, condition, text) \
  switch (0)                                 \
  case 0:                                    \
  default:                                   \
    if (ABSL_PREDICT_TRUE(condition)) {      \
    } else                                   \
      ::base::LogMessageFatal(file, __LINE__, text).stream()

// As BASE_CHECK, ending with exit status 1 and no stack trace.
#define BASE_QCHECK(file, condition)    \
  switch (0)                            \
  case 0:                               \
  default:                              \
    if (ABSL_PREDICT_TRUE(condition)) { \
    } else                              \
      ::base::LogMessageQuietFatal(file, __LINE__, #condition).stream()

// Comparisons: "Check failed: <a> <op> <b> (<a's value> vs. <b's value>) ".
#define BASE_CHECK_EQ(file, a, b) BASE_INTERNAL_CHECK_OP(file, EQ, ==, a, b)
#define BASE_CHECK_NE(file, a, b) BASE_INTERNAL_CHECK_OP(file, NE, !=, a, b)
#define BASE_CHECK_LE(file, a, b) BASE_INTERNAL_CHECK_OP(file, LE, <=, a, b)
#define BASE_CHECK_LT(file, a, b) BASE_INTERNAL_CHECK_OP(file, LT, <, a, b)
#define BASE_CHECK_GE(file, a, b) BASE_INTERNAL_CHECK_OP(file, GE, >=, a, b)
#define BASE_CHECK_GT(file, a, b) BASE_INTERNAL_CHECK_OP(file, GT, >, a, b)

// C-string comparisons (null pointers allowed; the Case forms ignore ASCII
// case): "Check failed: <a> == <b> (<a's text> vs. <b's text>) ".
#define BASE_CHECK_STREQ(file, a, b) \
  BASE_INTERNAL_CHECK_STR(file, CheckStrEq, ==, a, b)
#define BASE_CHECK_STRNE(file, a, b) \
  BASE_INTERNAL_CHECK_STR(file, CheckStrNe, !=, a, b)
#define BASE_CHECK_STRCASEEQ(file, a, b) \
  BASE_INTERNAL_CHECK_STR(file, CheckStrCaseEq, ==, a, b)
#define BASE_CHECK_STRCASENE(file, a, b) \
  BASE_INTERNAL_CHECK_STR(file, CheckStrCaseNe, !=, a, b)

// BASE_CHECK_NOTNULL(file, p): an expression, `p` itself when it is not
// null; else "Check failed: '<p>' Must be non-null ".
#define BASE_CHECK_NOTNULL(file, value) \
  ::base::CheckNotNull(file, __LINE__, #value, (value))

// Through abseil's raw logger, which neither allocates nor locks (for code
// beneath the logger): a printf-style line after the raw prefix.
//   BASE_RAW_LOG(file, WARNING, "UserName(), name too long");
#define BASE_RAW_LOG(file, severity, ...) \
  BASE_INTERNAL_RAW_LOG_##severity(file, __VA_ARGS__)

// "Check <condition> failed: <message>" through the raw logger, then the
// stack trace and an abort.
#define BASE_RAW_CHECK(file, condition, message)                             \
  do {                                                                       \
    if (ABSL_PREDICT_FALSE(!(condition))) {                                  \
      BASE_RAW_LOG(file, FATAL, "Check %s failed: %s", #condition, message); \
    }                                                                        \
  } while (false)

// Implementation details.

#define BASE_INTERNAL_LOG_INFO(file) \
  ::base::LogMessage(file, __LINE__, ::base::INFO).stream()
#define BASE_INTERNAL_LOG_WARNING(file) \
  ::base::LogMessage(file, __LINE__, ::base::WARNING).stream()
#define BASE_INTERNAL_LOG_ERROR(file) \
  ::base::LogMessage(file, __LINE__, ::base::ERROR).stream()
#define BASE_INTERNAL_LOG_FATAL(file) \
  ::base::LogMessageFatal(file, __LINE__).stream()
#define BASE_INTERNAL_LOG_QFATAL(file) \
  ::base::LogMessageQuietFatal(file, __LINE__).stream()

// The static state of one statement site.
#define BASE_INTERNAL_SITE_STATE(type)       \
  ([]() -> ::base::type& {                   \
    static ::base::type base_log_site_state; \
    return base_log_site_state;              \
  }())

#define BASE_INTERNAL_LOG_WHEN(condition, file, severity) \
  switch (0)                                              \
  case 0:                                                 \
  default:                                                \
    if (!(condition)) {                                   \
    } else                                                \
      BASE_LOG(file, severity)

#define BASE_INTERNAL_CHECK_OP(file, name, op, a, b)                \
  switch (0)                                                        \
  case 0:                                                           \
  default:                                                          \
    if (auto base_check_op_failure =                                \
            ::base::Check##name##Impl((a), (b), #a " " #op " " #b); \
        ABSL_PREDICT_TRUE(base_check_op_failure == nullptr)) {      \
    } else                                                          \
      ::base::LogMessageFatal(file, __LINE__, *base_check_op_failure).stream()

#define BASE_INTERNAL_CHECK_STR(file, function, op, a, b)      \
  switch (0)                                                   \
  case 0:                                                      \
  default:                                                     \
    if (auto base_check_op_failure =                           \
            ::base::function((a), (b), #a " " #op " " #b);     \
        ABSL_PREDICT_TRUE(base_check_op_failure == nullptr)) { \
    } else                                                     \
      ::base::LogMessageFatal(file, __LINE__, *base_check_op_failure).stream()

#define BASE_INTERNAL_RAW_LOG_AT(severity, file, ...)                       \
  ::absl::raw_logging_internal::RawLog(::absl::LogSeverity::severity, file, \
                                       __LINE__, __VA_ARGS__)
#define BASE_INTERNAL_RAW_LOG_INFO(file, ...) \
  BASE_INTERNAL_RAW_LOG_AT(kInfo, file, __VA_ARGS__)
#define BASE_INTERNAL_RAW_LOG_WARNING(file, ...) \
  BASE_INTERNAL_RAW_LOG_AT(kWarning, file, __VA_ARGS__)
#define BASE_INTERNAL_RAW_LOG_ERROR(file, ...) \
  BASE_INTERNAL_RAW_LOG_AT(kError, file, __VA_ARGS__)
// The raw logger ends the process on FATAL; the abort tells the compiler.
#define BASE_INTERNAL_RAW_LOG_FATAL(file, ...) \
  (BASE_INTERNAL_RAW_LOG_AT(kFatal, file, __VA_ARGS__), ::std::abort())

#endif  // PELKO_BASE_LOGGING_H_
