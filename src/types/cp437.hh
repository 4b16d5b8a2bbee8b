#pragma once
// Code page 437, the PC character set, and its Unicode equivalents.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "types/utf8.hh"

namespace vortelin::cp437 {

// The standard Unicode equivalent of every byte, the graphic glyphs of
// 0x01-0x1F and 0x7F included. 0x00 shows as a space.
inline constexpr std::array<char32_t, 256> kToUnicode = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// The byte whose glyph is `code_point`, if code page 437 has one. Plain
// space maps to 0x20 (not to 0x00, which merely shows as a space).
constexpr std::optional<std::uint8_t> FromUnicode(char32_t code_point) {
  if (code_point < 0x80) {
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<std::uint8_t>(code_point);
  }
  for (std::size_t b = 1; b < kToUnicode.size(); ++b) {
    if (kToUnicode[b] == code_point && (b >= 0x20 || code_point >= 0x80)) {
      return static_cast<std::uint8_t>(b);
    }
  }
  return std::nullopt;
}

// The UTF-8 encoding of the glyph of `byte`.
std::string_view ToUtf8(std::uint8_t byte);

// Decodes one UTF-8 character from the front of `text`; returns the code
// point and the number of bytes taken, or nullopt for a malformed or
// incomplete one.
struct Decoded {
  char32_t code_point;
  std::size_t length;
};
constexpr std::optional<Decoded> DecodeUtf8(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const utf8::Decoded decoded = utf8::Decode(text);
  if (decoded.status != utf8::Decoded::kOk) return std::nullopt;
  return Decoded{decoded.code_point, decoded.length};
}

// What Encode reaches on text it cannot take. Declared only and not
// constexpr: a constant evaluation that calls one fails to compile, and
// the compiler names it.
void MalformedUtf8();
void GlyphNotInCodePage437();
void TextLongerThanItsField();
void TextShorterThanItsField();

// Converts readable UTF-8 text whose every glyph exists in code page 437
// into exactly N code page 437 bytes; for constant expressions only, as
// anything else does not compile.
template <std::size_t N>
constexpr std::array<char, N> Encode(std::string_view utf8) {
  std::array<char, N> out{};
  std::size_t n = 0;
  while (!utf8.empty()) {
    const auto decoded = DecodeUtf8(utf8);
    if (!decoded) {
      MalformedUtf8();
      return out;
    }
    const auto byte = FromUnicode(decoded->code_point);
    if (!byte) GlyphNotInCodePage437();
    if (n == N) {
      TextLongerThanItsField();
      return out;
    }
    out[n++] = static_cast<char>(byte.value_or(0));
    utf8.remove_prefix(decoded->length);
  }
  if (n != N) TextShorterThanItsField();
  return out;
}

}  // namespace vortelin::cp437
