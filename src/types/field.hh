#pragma once
// Fixed-width character fields: N bytes, padded on the right with spaces.
// Every move into a field truncates or pads, so each line's column layout
// follows from the widths of the fields it is built from.

#include <array>
#include <cstddef>
#include <string_view>

namespace vortelin {

template <std::size_t N>
class Field {
 public:
  static constexpr std::size_t kWidth = N;

  constexpr Field() { bytes_.fill(' '); }
  constexpr explicit Field(std::string_view text) { Assign(text); }

  // The whole field takes `text`, truncated or padded with spaces.
  constexpr void Assign(std::string_view text) {
    Clear();
    Put(1, text);
  }

  constexpr void Clear() { bytes_.fill(' '); }

  // Writes `text` from column `column` (counted from 1) onwards; what would
  // fall beyond the last column is dropped.
  constexpr void Put(std::size_t column, std::string_view text) {
    for (std::size_t i = 0; i < text.size() && column - 1 + i < N; ++i) {
      bytes_[column - 1 + i] = text[i];
    }
  }
  template <std::size_t M>
  constexpr void Put(std::size_t column, const Field<M>& field) {
    Put(column, field.View());
  }

  // Columns `column` to `column + M - 1` as a field of their own.
  template <std::size_t M>
  constexpr Field<M> Slice(std::size_t column) const {
    static_assert(M <= N);
    Field<M> out;
    out.Assign(View().substr(column - 1, M));
    return out;
  }

  // Column `column`, counted from 1.
  constexpr char At(std::size_t column) const { return bytes_[column - 1]; }
  constexpr void Set(std::size_t column, char c) { bytes_[column - 1] = c; }

  constexpr std::string_view View() const { return {bytes_.data(), N}; }
  // The bytes themselves, for filling the field in bulk.
  constexpr char* data() { return bytes_.data(); }

  // The text up to and including the last character that is not a space.
  constexpr std::string_view Trimmed() const {
    std::size_t end = N;
    while (end > 0 && bytes_[end - 1] == ' ') --end;
    return {bytes_.data(), end};
  }

  constexpr bool operator==(const Field&) const = default;

 private:
  std::array<char, N> bytes_{};
};

}  // namespace vortelin
