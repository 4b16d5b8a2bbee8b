#pragma once
// Writes VESK.BAT: ECHO OFF, CLS, the action's lines, then the drive and
// the directory of the communications program.

#include <string_view>

#include "platform/check_points.hh"
#include "platform/files.hh"
#include "script/text_line_file.hh"
#include "types/comm_directory.hh"

namespace vortelin {

inline constexpr std::string_view kScriptFileName = "VESK.BAT";

// Hands `put` the line that says the script could not be written, piece by
// piece and without its line end, so that every platform words it alike
// without a heap: "vortelin: cannot write VESK.BAT: ", "this folder: " when
// the folder refused it (the file itself may be writable), then `reason`,
// the platform's own words for the error.
template <class Put>
constexpr void PutScriptFailure(const FileError& error, std::string_view reason, Put&& put) {
  using namespace std::string_view_literals;
  put("vortelin: cannot write "sv);
  put(kScriptFileName);
  put(": "sv);
  // One piece either way, so that the text stays whole in the program's
  // data: a known text is copied by immediates in the code, whose bytes
  // lintian reads as misspelt words.
  put(error.in_folder ? "this folder: "sv : ""sv);
  put(reason);
}

class BatchScript {
 public:
  constexpr BatchScript(TextLineFile& file, CheckPoints& check_points)
      : file_(file), check_points_(check_points) {}

  // Opens the script and writes the header lines.
  Stopped Begin();
  // Writes one fixed-width field as the next line.
  template <std::size_t N>
  Stopped WriteLine(const Field<N>& line) {
    static_assert(N <= LineRecord::kWidth);
    return WriteText(line.View());
  }
  // The same for a field's full text; what is longer than a record is cut.
  Stopped WriteText(std::string_view text);

  struct [[nodiscard]] Ended {
    Stopped stopped;
    // The first operation on the script that failed; code 0 when none did.
    FileError error;
  };
  // Writes the drive line and the return-directory line and closes the
  // script, which puts it in place. A stop leaves the script open, for the
  // run to drop.
  Ended End(const CommDirectory& comm_directory);

 private:
  TextLineFile& file_;
  CheckPoints& check_points_;
};

}  // namespace vortelin
