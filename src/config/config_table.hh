#pragma once
// The configuration table: one 55-character entry per keyword, holding
// columns 1-55 of the last line that carried it. Values are columns 29-55.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "types/field.hh"

namespace vortelin {

enum class Keyword : std::size_t { kComm, kPort, kZmod, kDown, kUplo, kEdit, kList, kSpec };

// In the order in which lines are tested against them.
inline constexpr std::array<std::string_view, 8> kKeywordNames = {
    "COMM", "PORT", "ZMOD", "DOWN", "UPLO", "EDIT", "LIST", "SPEC"};

using ConfigEntry = Field<55>;
using ConfigValue = Field<27>;

inline constexpr std::size_t kValueColumn = 29;

class ConfigTable {
 public:
  const ConfigEntry& Entry(Keyword keyword) const { return entries_[Index(keyword)]; }
  void Store(Keyword keyword, const ConfigEntry& entry) { entries_[Index(keyword)] = entry; }
  ConfigValue Value(Keyword keyword) const {
    return Entry(keyword).Slice<ConfigValue::kWidth>(kValueColumn);
  }
  void Clear() { *this = ConfigTable{}; }
  bool operator==(const ConfigTable&) const = default;

 private:
  static constexpr std::size_t Index(Keyword keyword) { return static_cast<std::size_t>(keyword); }
  std::array<ConfigEntry, kKeywordNames.size()> entries_{};
};

// Declared only and not constexpr: the table below calls it, and so fails
// to compile, if two keywords ever share an initial.
void TwoKeywordsShareAnInitial();

// The eight keywords begin with eight different letters, so the first
// column alone picks the one candidate: matching runs once per record.
inline constexpr auto kKeywordByInitial = [] {
  std::array<int, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < kKeywordNames.size(); ++i) {
    int& slot = table[static_cast<unsigned char>(kKeywordNames[i][0])];
    if (slot != -1) TwoKeywordsShareAnInitial();
    slot = static_cast<int>(i);
  }
  return table;
}();

// The keyword whose four letters stand in columns 1-4 of `line`, if any.
constexpr std::optional<Keyword> MatchKeyword(std::string_view line) {
  if (line.size() < 4) return std::nullopt;
  const int candidate = kKeywordByInitial[static_cast<unsigned char>(line[0])];
  if (candidate < 0 || line.substr(0, 4) != kKeywordNames[static_cast<std::size_t>(candidate)]) {
    return std::nullopt;
  }
  return static_cast<Keyword>(candidate);
}

}  // namespace vortelin
