#ifndef PELKO_SCHEMAS_CONFORMANCE_HEX_H_
#define PELKO_SCHEMAS_CONFORMANCE_HEX_H_

#include <optional>
#include <string>
#include <string_view>

namespace pelko::schema_conformance {

// Decodes pairs of hexadecimal digits; spaces between pairs are ignored.
// Returns nullopt for an odd digit count or a character that is not a digit.
std::optional<std::string> DecodeHex(std::string_view hex);

// Lower-case digits, one space between bytes: "0a 00".
std::string EncodeHex(std::string_view bytes);

}  // namespace pelko::schema_conformance

#endif  // PELKO_SCHEMAS_CONFORMANCE_HEX_H_
