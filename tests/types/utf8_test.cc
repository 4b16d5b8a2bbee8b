/*
 * Pins down the UTF-8 codec from both sides. One table feeds Decode() the edges of each sequence
 * length and the ways a sequence can go wrong; another checks what Encode() gives at the same
 * edges and for values that are not characters. The last test sends every scalar value through
 * both, which covers what lies between the edges.
 */
#include "types/utf8.hh"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vortelin::utf8 {
namespace {

using S = Decoded::Status;

// In rows that are not kOk, `code_point` is a filler that the test does not compare, while
// `length` is checked in all rows.
struct DecodeCase {
  const char* name;
  std::string_view bytes;
  S status;
  char32_t code_point;  // for kOk
  std::size_t length;
};

// A failed row's length counts the bytes that could still begin a valid sequence, and at least 1.
// In E2 82 41 the first two fit and 41 does not, so 2; in E0 9F BF the 9F is already out of range
// after E0, so 1. kIncomplete means that the input ended while all of it still fitted. The lowest
// values show the overlong limit: C2 80 is 2 * 64 + 0 = 0x80, so C0 and C1 could only spell values
// that fit in one byte.
const DecodeCase kDecodeCases[] = {
    {"ASCII", "A", S::kOk, U'A', 1},
    {"only the first character", "\xC3\xA9z", S::kOk, U'\u00E9', 2},
    {"lowest two-byte", "\xC2\x80", S::kOk, 0x80, 2},
    {"highest two-byte", "\xDF\xBF", S::kOk, 0x7FF, 2},
    {"overlong two-byte NUL", std::string_view("\xC0\x80", 2), S::kMalformed, 0, 1},
    {"overlong two-byte DEL", "\xC1\xBF", S::kMalformed, 0, 1},
    {"lowest three-byte", "\xE0\xA0\x80", S::kOk, 0x800, 3},
    {"overlong three-byte", "\xE0\x9F\xBF", S::kMalformed, 0, 1},
    {"last before the surrogates", "\xED\x9F\xBF", S::kOk, 0xD7FF, 3},
    {"first surrogate", "\xED\xA0\x80", S::kMalformed, 0, 1},
    {"last surrogate", "\xED\xBF\xBF", S::kMalformed, 0, 1},
    {"highest three-byte", "\xEF\xBF\xBF", S::kOk, 0xFFFF, 3},
    {"lowest four-byte", "\xF0\x90\x80\x80", S::kOk, 0x10000, 4},
    {"overlong four-byte", "\xF0\x8F\xBF\xBF", S::kMalformed, 0, 1},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", S::kOk, 0x10FFFF, 4},
    {"past U+10FFFF", "\xF4\x90\x80\x80", S::kMalformed, 0, 1},
    {"lead byte past F4", "\xF5\x80\x80\x80", S::kMalformed, 0, 1},
    {"lone continuation byte", "\x80", S::kMalformed, 0, 1},
    {"FF", "\xFF", S::kMalformed, 0, 1},
    {"lead byte alone", "\xF0", S::kIncomplete, 0, 1},
    {"two of three bytes", "\xE2\x82", S::kIncomplete, 0, 2},
    {"ASCII cuts a sequence short", "\xE2\x41", S::kMalformed, 0, 1},
    {"ASCII as the third byte", "\xE2\x82\x41", S::kMalformed, 0, 2},
    {"a new lead byte as the fourth", "\xF0\x9F\x98\xF0", S::kMalformed, 0, 3},
};

TEST(Utf8, DecodesStrictly) {
  for (const DecodeCase& c : kDecodeCases) {
    const Decoded decoded = Decode(c.bytes);
    EXPECT_EQ(decoded.status, c.status) << c.name;
    EXPECT_EQ(decoded.length, c.length) << c.name;
    // Only a decoded character has a code point worth comparing.
    if (c.status == S::kOk) {
      EXPECT_EQ(decoded.code_point, c.code_point) << c.name;
    }
  }
}

struct EncodeCase {
  char32_t code_point;
  std::string_view bytes;
};

// NUL needs its length given, as a view made from "\0" alone would be empty. The empty rows are
// the values that have no encoding: the two ends of the surrogates, and the first value past
// U+10FFFF.
const EncodeCase kEncodeCases[] = {
    {0, std::string_view("\0", 1)},
    {0x7F, "\x7F"},
    {0x80, "\xC2\x80"},
    {0x7FF, "\xDF\xBF"},
    {0x800, "\xE0\xA0\x80"},
    {0x2302, "\xE2\x8C\x82"},  // code page 437's house, 0x7F
    {0xFFFF, "\xEF\xBF\xBF"},
    {0x10000, "\xF0\x90\x80\x80"},
    {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    {0xD800, ""},
    {0xDFFF, ""},
    {0x110000, ""},
};

TEST(Utf8, EncodesScalarValuesOnly) {
  for (const EncodeCase& c : kEncodeCases) {
    // The rows have no names, so a failure prints the code point in hex.
    EXPECT_EQ(Encode(c.code_point).View(), c.bytes) << std::hex << static_cast<unsigned>(c.code_point);
  }
}

TEST(Utf8, EveryScalarValueComesBack) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are not scalar values. Without them 0x110000 - 0x800 = 1,112,064 values remain.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const Encoded encoded = Encode(c);
    const Decoded decoded = Decode(encoded.View());
    // ASSERT rather than EXPECT, so a broken codec stops at its first bad value instead of
    // reporting up to a million.
    ASSERT_EQ(decoded.status, S::kOk) << static_cast<unsigned>(c);
    ASSERT_EQ(decoded.code_point, c);
    ASSERT_EQ(decoded.length, encoded.length);
  }
}

}  // namespace
}  // namespace vortelin::utf8
