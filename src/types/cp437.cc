/*
 * Works out the UTF-8 form of all 256 code page 437 bytes at compile time, so that ToUtf8 is a
 * plain table lookup into static storage.
 */
#include "types/cp437.hh"

namespace vortelin::cp437 {
namespace {

struct Utf8Table {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> lengths{};
};

constexpr Utf8Table BuildUtf8Table() {
  Utf8Table table;
  for (std::size_t b = 0; b < 256; ++b) {
    const utf8::Encoded encoded = utf8::Encode(kToUnicode[b]);
    for (std::size_t i = 0; i < encoded.length; ++i) table.bytes[b][i] = encoded.bytes[i];
    table.lengths[b] = static_cast<std::uint8_t>(encoded.length);
  }
  return table;
}

constexpr Utf8Table kUtf8 = BuildUtf8Table();

}  // namespace

std::string_view ToUtf8(std::uint8_t byte) {
  // The length matters because unused slots hold zeros: 0x41 gives one byte, 0xDB (U+2588) three.
  return {kUtf8.bytes[byte].data(), kUtf8.lengths[byte]};
}

}  // namespace vortelin::cp437
