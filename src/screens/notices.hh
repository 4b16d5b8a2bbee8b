#pragma once
// The two start-up notices shown instead of the menu.

#include <array>
#include <string_view>

#include "types/text_screen.hh"

namespace vortelin {

enum class Notice { kMissingFile, kMissingConfiguration };

struct NoticeLine {
  ScreenPosition position;
  std::string_view text;
  TextAttribute attribute;
};

// The notice's two lines, written in this order with DisplayAt.
std::array<NoticeLine, 2> NoticeLines(Notice notice);

}  // namespace vortelin
