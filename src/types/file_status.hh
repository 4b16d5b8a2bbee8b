#pragma once

#include <string_view>

#include "types/field.hh"

namespace vortelin {

// Failures that the core finds itself, as negative codes beside the
// platform's, which are positive.
inline constexpr int kFileNotOpen = -1;   // an operation on a closed file
inline constexpr int kEscapeAtEnd = -2;   // the file ends right after a 0 byte
inline constexpr int kShortRecord = -3;   // a fixed record cut short by the end

// "00" success, "10" end of file, "9" and a reason byte for any failure.
// Callers test only the first character.
class FileStatus {
 public:
  static constexpr FileStatus Success() { return FileStatus('0', '0'); }
  static constexpr FileStatus EndOfFile() { return FileStatus('1', '0'); }
  // The reason byte is the last digit of the code; nothing reads it.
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
