/*
 * Maps the letters typed at the menu to the whole script each choice should leave. An action's own
 * command lines go through Script(), which gives the full text to compare with; quitting and the
 * editor action use the same path, with no line or one. Upper and lower case are mixed in the
 * keys, so a test that walks the table covers both.
 */
#pragma once
// The VESK.BAT that each action writes with StandardConfig(), as every
// platform's tests expect it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/config_lines.hh"

namespace vortelin::testing::expected_scripts {

inline const std::string kDownloadZmodem = "gsz port 1 ha both rz -rr c:\\phone-d\\";
inline const std::string kDownloadYmodem = "gsz port 1 ha both rb -r -g c:\\phone-d\\";
inline const std::string kDownloadPuma = "MPT hs p1 r c:\\phone-d\\";
inline const std::string kUploadZmodem = "gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP";
inline const std::string kUploadYmodem = "gsz port 1 sb ha both -r @C:/NIXAR/FILES.UP";
inline const std::string kUploadPuma = "MPT hs p1 s @C:/NIXAR/FILES.UP";
// Views of string literals, which last as long as the program, so the list never dangles.
inline const std::vector<std::string_view> kTagLines = {"cd\\phone-u", "nixarpns C:\\NIXAR/FILES.UP", "cd\\NIXAR"};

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
