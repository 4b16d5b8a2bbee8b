#pragma once
// Configuration lines as a user writes them (keyword, a description up to
// column 28, the value from column 29), and the scripts vortelin writes
// from the standard configuration.

#include <string>
#include <string_view>
#include <vector>

namespace vortelin::testing {

inline std::string ConfigLine(std::string_view keyword, std::string_view value,
                              std::string_view description = "") {
  std::string line(keyword);
  line += ' ';
  line += description;
  line.resize(28, ' ');
  line += value;
  return line + "\r\n";
}

// COMM C:\NIXAR, PORT 1, ZMOD gsz and the other five keywords.
inline std::string StandardConfig() {
  return ConfigLine("COMM", "C:\\NIXAR", "comm directory") + ConfigLine("PORT", "1", "port") +
         ConfigLine("ZMOD", "gsz", "transfer program") +
         ConfigLine("DOWN", "c:\\phone-d\\", "download directory") +
         ConfigLine("UPLO", "phone-u", "upload directory") + ConfigLine("EDIT", "q", "editor") +
         ConfigLine("LIST", "list", "list browser") + ConfigLine("SPEC", "special", "special");
}

// The script for an action with these lines, comm directory C:\NIXAR.
inline std::string Script(const std::vector<std::string_view>& action_lines) {
  std::string script = "ECHO OFF\r\nCLS\r\n";
  for (const std::string_view line : action_lines) script.append(line).append("\r\n");
  return script + "C:\r\nCD\\NIXAR\r\n";
}

// What a notice run writes: no action lines, no directory.
inline constexpr std::string_view kNoticeScript = "ECHO OFF\r\nCLS\r\n\r\nCD\\\r\n";

// `text` with each CR LF replaced by `line_end`.
inline std::string WithLineEnds(std::string_view text, std::string_view line_end) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "\r\n") {
      out += line_end;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace vortelin::testing
