#ifndef PELKO_STRINGS_SERIALIZE_H_
#define PELKO_STRINGS_SERIALIZE_H_

// Order-preserving keys: fixed-width big-endian byte strings whose unsigned
// byte-wise order is the numeric order of the values they encode (the
// reverse order for the descending forms), for sorted byte-string stores.
//
//   int32: v ^ 0x80000000        descending: the key of ~v
//   int64: v ^ 0x8000...0        descending: the key of ~v
//   double, float: the IEEE bits with the sign bit set when it was clear,
//                  negated (two's complement) when it was set; both zeros
//                  give 0x80...0 and decode as +0.0.
//
// Decoding a key of the wrong width is fatal.

#include <cstdint>
#include <string>
#include <string_view>

// The forms with an output replace it with exactly the key.
void EncodeInt32Key(std::int32_t value, std::string* key);
std::string EncodeInt32Key(std::int32_t value);
std::int32_t DecodeInt32Key(std::string_view key);

void EncodeInt32KeyDescending(std::int32_t value, std::string* key);
std::string EncodeInt32KeyDescending(std::int32_t value);
std::int32_t DecodeInt32KeyDescending(std::string_view key);

void EncodeInt64Key(std::int64_t value, std::string* key);
std::string EncodeInt64Key(std::int64_t value);
std::int64_t DecodeInt64Key(std::string_view key);

void EncodeInt64KeyDescending(std::int64_t value, std::string* key);
std::string EncodeInt64KeyDescending(std::int64_t value);
std::int64_t DecodeInt64KeyDescending(std::string_view key);

void EncodeDoubleKey(double value, std::string* key);
std::string EncodeDoubleKey(double value);
double DecodeDoubleKey(std::string_view key);

void EncodeFloatKey(float value, std::string* key);
std::string EncodeFloatKey(float value);
float DecodeFloatKey(std::string_view key);

#endif  // PELKO_STRINGS_SERIALIZE_H_
