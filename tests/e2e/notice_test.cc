// The start-up notices on a terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "e2e/vortelin_session.hh"

namespace vortelin::testing {
namespace {

struct NoticeCase {
  const char* name;
  std::optional<std::string> colour_file;  // nothing: no file
  bool configuration;
  std::string_view first_line;
};

void PrintTo(const NoticeCase& notice, std::ostream* out) { *out << notice.name; }

constexpr std::string_view kMissingFile = "MISSING FILE \"VORTELIN.SCR\"";
constexpr std::string_view kHitAnyKey = "HIT ANY KEY TO EXIT";

class NoticeTest : public VortelinTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeTest, ShowsTheNoticeOnTheClearedScreenAndWritesAnEmptyScript) {
  const NoticeCase& notice = GetParam();
  std::filesystem::remove(dir_.path() / "VORTELIN.SCR");
  if (notice.colour_file) dir_.Write("VORTELIN.SCR", *notice.colour_file);
  if (!notice.configuration) std::filesystem::remove(dir_.path() / "VORTELIN.CFG");

  PtySession& session = Start();
  // The parked cell is painted last.
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.RowText(6, 30, 48) == kHitAnyKey && session.PcAttribute(25, 80) == 0;
  }));
  const auto expected = [&](int row, int column) -> ExpectedCell {
    const int first_length = static_cast<int>(notice.first_line.size());
    if (row == 4 && column >= 29 && column < 29 + first_length) {
      return {std::string(1, notice.first_line[static_cast<std::size_t>(column - 29)]), 0x87};
    }
    if (row == 6 && column >= 30 && column < 49) {
      return {std::string(1, kHitAnyKey[static_cast<std::size_t>(column - 30)]), 0x07};
    }
    if (row == 25 && column == 80) return {" ", 0x00};
    return {" ", 0x07};
  };
  EXPECT_EQ(ScreenDifferences(session, expected), "");
  EXPECT_FALSE(session.CursorVisible());

  // A two-character key ends the notice with its first character.
  session.Press(Keystroke::Function(1));
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kNoticeScript);
  EXPECT_EQ(ScreenDifferences(session, expected), "");
  // On a terminal of 25 rows the cursor ends on the last one.
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Cursor(), std::make_pair(25, 1));
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

INSTANTIATE_TEST_SUITE_P(
    Notices, NoticeTest,
    ::testing::Values(NoticeCase{"ColourFileMissing", std::nullopt, true, kMissingFile},
                      NoticeCase{"ColourFileEmpty", "", true, kMissingFile},
                      NoticeCase{"BothFilesMissing", std::nullopt, false, kMissingFile},
                      NoticeCase{"ConfigurationMissing", ColourFile(), false, "MISSING CONFIGURATION"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vortelin::testing
