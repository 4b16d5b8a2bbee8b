#pragma once
// The VESK.BAT that each action writes with StandardConfig(), as every
// platform's tests expect it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vortelin::testing::expected_scripts {

inline const std::string kHeader = "ECHO OFF\r\nCLS\r\n";
inline const std::string kTrailer = "C:\r\nCD\\NIXAR\r\n";
// Either notice: no action lines, and no command lines built.
inline const std::string kNoticeScript = "ECHO OFF\r\nCLS\r\n\r\nCD\\\r\n";

inline std::string Script(const std::vector<std::string>& action_lines) {
  std::string s = kHeader;
  for (const auto& l : action_lines) s += l + "\r\n";
  return s + kTrailer;
}

inline const std::string kDownloadZmodem = "gsz port 1 ha both rz -rr c:\\phone-d\\";
inline const std::string kDownloadYmodem = "gsz port 1 ha both rb -r -g c:\\phone-d\\";
inline const std::string kDownloadPuma = "MPT hs p1 r c:\\phone-d\\";
inline const std::string kUploadZmodem = "gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP";
inline const std::string kUploadYmodem = "gsz port 1 sb ha both -r @C:/NIXAR/FILES.UP";
inline const std::string kUploadPuma = "MPT hs p1 s @C:/NIXAR/FILES.UP";
inline const std::vector<std::string> kTagLines = {"cd\\phone-u", "nixarpns C:\\NIXAR/FILES.UP", "cd\\NIXAR"};

// Every action and protocol, by the letters typed.
inline const std::vector<std::pair<std::string, std::string>> kActions = {
    {"Q", Script({})},
    {"q", Script({})},
    {"E", Script({"q"})},
    {"l", Script({"list"})},
    {"S", Script({"special"})},
    {"t", Script(kTagLines)},
    {"DZ", Script({kDownloadZmodem})},
    {"dy", Script({kDownloadYmodem})},
    {"DP", Script({kDownloadPuma})},
    {"Uz", Script({kUploadZmodem})},
    {"UY", Script({kUploadYmodem})},
    {"up", Script({kUploadPuma})},
};

}  // namespace vortelin::testing::expected_scripts
