// The flags that the pattern library and the schema runtime define through
// the older flag layer. Debian's builds of those libraries register none, so
// the base library registers them with their own defining files; nothing in
// this module reads them.

#include <string>

#include "absl/flags/flag.h"
#include "base/commandlineflags.h"

namespace base {
namespace {

bool FLAGS_re2_reduced_footprint = false;
bool FLAGS_defre2_reduced_footprint = false;
const V1FlagRegisterer re2_reduced_footprint_registerer =
    RegisterCommandLineV1Flag(
        V1FlagRegisterer(), "re2_reduced_footprint", "bool",
        "If true, RE2 operates with a reduced footprint. This is intended for "
        "resource-constrained situations such as prodimage binaries.",
        "third_party/re2/re2", &FLAGS_re2_reduced_footprint,
        &FLAGS_defre2_reduced_footprint);

bool FLAGS_eagerly_parse_message_sets = true;
bool FLAGS_defeagerly_parse_message_sets = true;
const V1FlagRegisterer eagerly_parse_message_sets_registerer =
    RegisterCommandLineV1Flag(
        V1FlagRegisterer(), "eagerly_parse_message_sets", "bool",
        "Set false to disable eager parsing of linked-in types found in "
        "MessageSets. This could affect the performance, improving "
        "performance in some cases, but slowing down in some other cases. "
        "Warning: this implies serialized data is not verified at parse "
        "time.",
        "net/proto2/internal/extension_set_heavy",
        &FLAGS_eagerly_parse_message_sets,
        &FLAGS_defeagerly_parse_message_sets);

std::string FLAGS_format_for_double = "%g";
std::string FLAGS_defformat_for_double = "%g";
const V1FlagRegisterer format_for_double_registerer = RegisterCommandLineV1Flag(
    V1FlagRegisterer(), "format_for_double", "string",
    "format string to use when printing double",
    "net/proto2/internal/text_format", &FLAGS_format_for_double,
    &FLAGS_defformat_for_double);

std::string FLAGS_format_for_float = "%f";
std::string FLAGS_defformat_for_float = "%f";
const V1FlagRegisterer format_for_float_registerer = RegisterCommandLineV1Flag(
    V1FlagRegisterer(), "format_for_float", "string",
    "format string to use when printing float",
    "net/proto2/internal/text_format", &FLAGS_format_for_float,
    &FLAGS_defformat_for_float);

bool FLAGS_protocol_printer_format_large_ints_as_decimal = false;
bool FLAGS_defprotocol_printer_format_large_ints_as_decimal = false;
const V1FlagRegisterer protocol_printer_format_large_ints_registerer =
    RegisterCommandLineV1Flag(
        V1FlagRegisterer(), "protocol_printer_format_large_ints_as_decimal",
        "bool", "Force int64 to be printed as decimal",
        "net/proto2/internal/text_format",
        &FLAGS_protocol_printer_format_large_ints_as_decimal,
        &FLAGS_defprotocol_printer_format_large_ints_as_decimal);

}  // namespace
}  // namespace base

// The schema runtime retires this one directly with the flag library.
ABSL_RETIRED_FLAG(bool, use_lazy_field_for_proto1_message_sets, false,
                  "retired");
