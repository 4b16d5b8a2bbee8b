#pragma once
// Configuration lines as a user writes them: keyword, a description up to
// column 28, the value from column 29.

#include <string>
#include <string_view>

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
