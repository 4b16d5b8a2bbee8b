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
    const char32_t cp = kToUnicode[b];
    auto& out = table.bytes[b];
    if (cp < 0x80) {
      out[0] = static_cast<char>(cp);
      table.lengths[b] = 1;
    } else if (cp < 0x800) {
      out[0] = static_cast<char>(0xC0 | (cp >> 6));
      out[1] = static_cast<char>(0x80 | (cp & 0x3F));
      table.lengths[b] = 2;
    } else {
      out[0] = static_cast<char>(0xE0 | (cp >> 12));
      out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (cp & 0x3F));
      table.lengths[b] = 3;
    }
  }
  return table;
}

constexpr Utf8Table kUtf8 = BuildUtf8Table();

}  // namespace

std::string_view ToUtf8(std::uint8_t byte) {
  return {kUtf8.bytes[byte].data(), kUtf8.lengths[byte]};
}

}  // namespace vortelin::cp437
