/*
 * Pairs a start-up notice's wording with a fixed second line; any value but kMissingFile gets the
 * configuration text, and the views point at literals, so they outlive the call.
 */
#include "screens/notices.hh"

namespace vortelin {

using namespace std::string_view_literals;

std::array<NoticeLine, 2> NoticeLines(Notice notice) {
  const std::string_view first = notice == Notice::kMissingFile
                                     ? "MISSING FILE \"VORTELIN.SCR\""sv
                                     : "MISSING CONFIGURATION"sv;
  return {{
      {ScreenPosition("0429"), first, kBlinkingLightGrey},
      {ScreenPosition("0630"), "HIT ANY KEY TO EXIT"sv, kLightGreyOnBlack},
  }};
}

}  // namespace vortelin
