// Any byte stream from a terminal, in any split and with any pauses, must
// decode to a valid PC key stream.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/terminal/key_decoder.hh"

namespace {

// Every scan code the compatible read reports after a 0.
constexpr std::array<bool, 256> KnownScanCodes() {
  std::array<bool, 256> known{};
  const auto mark = [&](int from, int to) {
    for (int c = from; c <= to; ++c) known[static_cast<std::size_t>(c)] = true;
  };
  mark(3, 3);      // Ctrl+2
  mark(15, 15);    // Shift+Tab
  mark(16, 25);    // Alt+Q .. Alt+P
  mark(30, 38);    // Alt+A .. Alt+L
  mark(44, 50);    // Alt+Z .. Alt+M
  mark(59, 68);    // F1 .. F10
  mark(71, 73);    // Home, Up, Page Up
  mark(75, 75);    // Left
  mark(77, 77);    // Right
  mark(79, 83);    // End, Down, Page Down, Insert, Delete
  mark(84, 113);   // Shift, Ctrl and Alt with F1 .. F10
  mark(114, 119);  // Ctrl+PrtSc, Ctrl+Left, Ctrl+Right, Ctrl+End, Ctrl+Page Down, Ctrl+Home
  mark(120, 132);  // Alt+1 .. Alt+=, Ctrl+Page Up
  return known;
}
constexpr auto kKnownScanCodes = KnownScanCodes();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  using vortelin::TerminalDialect;
  constexpr TerminalDialect kDialects[] = {TerminalDialect::kXterm, TerminalDialect::kRxvt,
                                           TerminalDialect::kLinux, TerminalDialect::kSt};
  const TerminalDialect dialect = input.PickValueInArray(kDialects);
  vortelin::KeyDecoder decoder(dialect);
  std::string keys;
  while (input.remaining_bytes() > 0) {
    const std::string chunk = input.ConsumeRandomLengthString(64);
    decoder.Feed(chunk);
    if (input.ConsumeBool()) decoder.InputPaused();
    while (decoder.HasKey()) keys.push_back(static_cast<char>(decoder.TakeKey()));
  }
  decoder.InputPaused();
  while (decoder.HasKey()) keys.push_back(static_cast<char>(decoder.TakeKey()));
  if (decoder.AwaitingMore()) std::abort();  // a pause resolves everything held

  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '\0') continue;
    if (i + 1 == keys.size()) std::abort();  // a 0 without its scan code
    if (!kKnownScanCodes[static_cast<unsigned char>(keys[++i])]) std::abort();
  }
  decoder.TakeInterrupt();
  return 0;
}
