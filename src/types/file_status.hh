#pragma once

#include <string_view>

#include "types/field.hh"

namespace vortelin {

// "00" success, "10" end of file, "9" and a reason byte for any failure.
// Callers test only the first character.
class FileStatus {
 public:
  static constexpr FileStatus Success() { return FileStatus('0', '0'); }
  static constexpr FileStatus EndOfFile() { return FileStatus('1', '0'); }
  // The reason byte is the last digit of the errno value; nothing reads it.
  static constexpr FileStatus Failure(int error) {
    return FileStatus('9', static_cast<char>('0' + (error % 10 + 10) % 10));
  }
  constexpr FileStatus() = default;

  constexpr char First() const { return code_.At(1); }
  constexpr std::string_view Code() const { return code_.View(); }
  constexpr bool operator==(const FileStatus&) const = default;

 private:
  constexpr FileStatus(char first, char second) {
    code_.Set(1, first);
    code_.Set(2, second);
  }
  Field<2> code_;
};

}  // namespace vortelin
