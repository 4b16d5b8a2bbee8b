// The start-up notices on a terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "e2e/vortelin_test.hh"

namespace vortelin::testing {
namespace {

// One state of the two start-up files and the notice it must lead to.
struct NoticeCase {
  const char* name;
  std::optional<std::string> colour_file;  // nothing: no file
  bool configuration;
  // A view, so the text it points to must outlive the test cases.
  std::string_view first_line;
};

void PrintTo(const NoticeCase& notice, std::ostream* out) { *out << notice.name; }

class NoticeTest : public VortelinTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeTest, ShowsTheNoticeOnTheClearedScreenAndWritesAnEmptyScript) {
  const NoticeCase& notice = GetParam();
  // Removed first in every case, so that no value leaves the file missing, while an empty string
  // puts back a file of no bytes.
  std::filesystem::remove(dir_.path() / "VORTELIN.SCR");
  if (notice.colour_file) dir_.Write("VORTELIN.SCR", *notice.colour_file);
  if (!notice.configuration) std::filesystem::remove(dir_.path() / "VORTELIN.CFG");

  PtySession& session = Start();
  ASSERT_TRUE(session.WaitUntil([&] { return NoticeShown(session); }));
  const auto expected = [&](int row, int column) { return NoticeCell(notice.first_line, row, column); };
  EXPECT_EQ(ScreenDifferences(session, expected), "");
  EXPECT_FALSE(session.CursorVisible());

  // A two-character key ends the notice with its first character.
  session.Press(Keystroke::Function(1));
  EXPECT_EQ(session.WaitExit(), 0);
  // A notice is an ordinary end: status 0 and a script of its own, unlike the 150 of an interrupt,
  // which leaves the earlier script alone.
  EXPECT_EQ(WrittenScript(), kNoticeScript);
  EXPECT_EQ(ScreenDifferences(session, expected), "");
  // On a terminal of 25 rows the cursor ends on the last one.
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Cursor(), std::make_pair(25, 1));
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));
}

// An empty colour file counts as a missing one. With both files missing the colour file's notice
// is expected, so the configuration's notice needs a colour file that is there.
INSTANTIATE_TEST_SUITE_P(
    Notices, NoticeTest,
    ::testing::Values(NoticeCase{"ColourFileMissing", std::nullopt, true, kMissingFileNotice},
                      NoticeCase{"ColourFileEmpty", "", true, kMissingFileNotice},
                      NoticeCase{"BothFilesMissing", std::nullopt, false, kMissingFileNotice},
                      NoticeCase{"ConfigurationMissing", ColourFile(), false, kMissingConfigurationNotice}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vortelin::testing
