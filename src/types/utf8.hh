#pragma once
// Strict UTF-8, both ways: no overlong forms, no surrogates, nothing past
// U+10FFFF. What comes from outside is never trusted to be well formed.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vortelin::utf8 {

struct Decoded {
  enum Status : std::uint8_t {
    kOk,          // `code_point`, taking `length` bytes
    kIncomplete,  // all `length` bytes there are begin a character
    kMalformed,   // the first `length` bytes (at least 1) can begin none
  };
  Status status;
  char32_t code_point;
  std::size_t length;
};

// One character from the front of `text`, which is not empty. A malformed
// sequence ends before the first byte that cannot continue it, so that
// byte can start the next character.
constexpr Decoded Decode(std::string_view text) {
  const auto b0 = static_cast<std::uint8_t>(text[0]);
  if (b0 < 0x80) return {Decoded::kOk, b0, 1};
  std::size_t length = 0;
  char32_t cp = 0;
  // The range of the second byte rules out the overlong forms, the
  // surrogates and what lies past U+10FFFF.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0Fu;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07u;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return {Decoded::kMalformed, 0, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return {Decoded::kIncomplete, 0, i};
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b < low || b > high) return {Decoded::kMalformed, 0, i};
    low = 0x80;
    high = 0xBF;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  return {Decoded::kOk, cp, length};
}

// The bytes of one character.
struct Encoded {
  char bytes[4] = {};
  std::size_t length = 0;  // 0 for a surrogate or a value past U+10FFFF
  constexpr std::string_view View() const { return {bytes, length}; }
};

constexpr Encoded Encode(char32_t c) {
  Encoded out;
  const auto put = [&out](unsigned value) { out.bytes[out.length++] = static_cast<char>(value); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    if (c >= 0xD800 && c <= 0xDFFF) return out;
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace vortelin::utf8
