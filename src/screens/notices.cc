#include "screens/notices.hh"

namespace vortelin {

std::array<NoticeLine, 2> NoticeLines(Notice notice) {
  const std::string_view first = notice == Notice::kMissingFile
                                     ? std::string_view("MISSING FILE \"VORTELIN.SCR\"")
                                     : std::string_view("MISSING CONFIGURATION");
  return {{
      {ScreenPosition("0429"), first, kBlinkingLightGrey},
      {ScreenPosition("0630"), "HIT ANY KEY TO EXIT", kLightGreyOnBlack},
  }};
}

}  // namespace vortelin
