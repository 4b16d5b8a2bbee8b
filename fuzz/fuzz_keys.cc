// Any byte stream from a terminal, in any split and with any pauses, must
// decode to a valid PC key stream.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/terminal/key_decoder.hh"
#include "types/pc_keys.hh"

namespace {

// Every scan code the compatible read reports after a 0.
constexpr std::array<bool, 256> KnownScanCodes() {
  std::array<bool, 256> known{};
  for (const vortelin::PcKeyRow& row : vortelin::kPcKeys) {
    for (const vortelin::PcKey key : {row.keys.plain, row.keys.shift, row.keys.ctrl, row.keys.alt}) {
      if (key.kind == vortelin::PcKey::kScan) known[key.code] = true;
    }
  }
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
