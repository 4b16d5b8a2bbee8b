// The menu, its actions and the protocol window, seen on a terminal.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/vortelin_test.hh"
#include "platform/terminal/frame_encoder.hh"

namespace vortelin::testing {
namespace {

TEST_F(VortelinTest, MenuShowsTheImageInTheColourFileColoursWithNoCursor) {
  PtySession& session = StartAtMenu();
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  EXPECT_FALSE(session.CursorVisible());
  session.Type("q");
  EXPECT_EQ(session.WaitExit(), 0);
}

TEST_F(VortelinTest, EndLeavesTheScreenAndGivesTheTerminalBack) {
  PtySession& session = StartAtMenu(PtyOptions::Rows(26));
  session.Type("Q");
  ASSERT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(ScreenDifferences(session, MenuCell), "");
  // Below the screen: nothing, not even a trace of the kitty sequences.
  EXPECT_EQ(session.RowText(26), std::string(80, ' '));
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Cursor(), std::make_pair(26, 1));
  EXPECT_TRUE(SameMode(session.Mode(), session.initial_mode()));

  const std::string& output = session.output();
  EXPECT_TRUE(output.starts_with("\x1b[>1u"));
  EXPECT_TRUE(output.ends_with("\x1b[<u" + FrameEncoder().Finish({26, 80})));
  // Nothing ever makes the terminal scroll.
  EXPECT_EQ(output.find('\n'), std::string::npos);
}

struct ActionCase {
  const char* name;
  std::vector<Keystroke> keys;
  std::string script;
};

void PrintTo(const ActionCase& action, std::ostream* out) { *out << action.name; }

std::vector<Keystroke> Chars(std::string_view text) {
  std::vector<Keystroke> keys;
  for (const char c : text) keys.push_back(Keystroke::Char(static_cast<unsigned char>(c)));
  return keys;
}

std::vector<Keystroke> operator+(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using K = Keystroke;

const std::string kQuit = Script({});
const std::string kDownloadZmodem = Script({"gsz port 1 ha both rz -rr c:\\phone-d\\"});
const std::string kUploadZmodem = Script({"gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP"});

class ActionTest : public VortelinTest, public ::testing::WithParamInterface<ActionCase> {};

// Keys go in at once: what the program does not take yet waits, typed ahead.
TEST_P(ActionTest, KeysWriteTheScript) {
  PtySession& session = StartAtMenu();
  session.Press(GetParam().keys);
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), GetParam().script);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, ActionTest,
    ::testing::Values(
        ActionCase{"Quit", Chars("Q"), kQuit},
        ActionCase{"Editor", Chars("e"), Script({"q"})},
        ActionCase{"ListBrowser", Chars("L"), Script({"list"})},
        ActionCase{"Special", Chars("s"), Script({"special"})},
        ActionCase{"TagUploads", Chars("T"),
                   Script({"cd\\phone-u", "nixarpns C:\\NIXAR/FILES.UP", "cd\\NIXAR"})},
        ActionCase{"DownloadZmodem", Chars("Dz"), kDownloadZmodem},
        ActionCase{"DownloadYmodem", Chars("dY"), Script({"gsz port 1 ha both rb -r -g c:\\phone-d\\"})},
        ActionCase{"DownloadPuma", Chars("DP"), Script({"MPT hs p1 r c:\\phone-d\\"})},
        ActionCase{"UploadZmodem", Chars("Uz"), kUploadZmodem},
        ActionCase{"UploadYmodem", Chars("uy"), Script({"gsz port 1 sb ha both -r @C:/NIXAR/FILES.UP"})},
        ActionCase{"UploadPuma", Chars("Up"), Script({"MPT hs p1 s @C:/NIXAR/FILES.UP"})},
        // No byte of a sequence may reach the menu as a letter: F2 is SS3 Q
        // and Ctrl+F4 CSI 1;5S.
        ActionCase{"KeysWithoutMeaningAreIgnored",
                   Chars("19zyp\r") + std::vector{K::Key(VTERM_KEY_UP), K::Key(VTERM_KEY_HOME),
                                                  K::Function(2), K::Function(4, VTERM_MOD_CTRL),
                                                  K::Function(12), K::Char('x', VTERM_MOD_ALT)} +
                       Chars("E"),
                   Script({"q"})},
        ActionCase{"PageDownQuits", {K::Key(VTERM_KEY_PAGEDOWN)}, kQuit},
        ActionCase{"F10Downloads", {K::Function(10), K::Char('z')}, kDownloadZmodem},
        ActionCase{"DeleteIsSpecial", {K::Key(VTERM_KEY_DEL)}, Script({"special"})},
        ActionCase{"ShiftF2Uploads", {K::Function(2, VTERM_MOD_SHIFT), K::Char('z')}, kUploadZmodem},
        ActionCase{"CtrlEndUploads", {K::Key(VTERM_KEY_END, VTERM_MOD_CTRL), K::Char('z')}, kUploadZmodem},
        ActionCase{"AltF5IsListBrowser", {K::Function(5, VTERM_MOD_ALT)}, Script({"list"})},
        // In the protocol window a two-character key cancels with its 0; its
        // scan code then acts in the menu.
        ActionCase{"PageDownInTheWindowQuits", {K::Char('D'), K::Key(VTERM_KEY_PAGEDOWN)}, kQuit},
        ActionCase{"F10InTheWindowShowsItAgain", {K::Char('U'), K::Function(10), K::Char('z')},
                   kDownloadZmodem},
        ActionCase{"DownArrowInTheWindowCancels",
                   {K::Char('D'), K::Key(VTERM_KEY_DOWN), K::Char('P'), K::Char('Q')}, kQuit},
        ActionCase{"QInTheWindowCancels", Chars("DqUz"), kUploadZmodem}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(VortelinTest, ProtocolWindowShowsCancelsAndShowsAgainOnTheErasedBand) {
  PtySession& session = StartAtMenu();
  session.Type("D");
  ASSERT_TRUE(session.WaitUntil([&] { return WindowShown(session); }));
  EXPECT_EQ(ScreenDifferences(session, [](int r, int c) { return ProtocolCell(r, c, false, true); }), "");

  // Escape, on its own, is a key like any other here.
  session.Press(K::Key(VTERM_KEY_ESCAPE));
  // The last cell the erase changes.
  ASSERT_TRUE(session.WaitUntil(
      [&] { return session.CodePoint(25, 30) == U' ' && session.PcAttribute(25, 60) == 0x0E; }));
  EXPECT_EQ(ScreenDifferences(session, [](int r, int c) { return ProtocolCell(r, c, true, false); }), "");

  session.Type("U");
  ASSERT_TRUE(session.WaitUntil([&] { return WindowShown(session); }));
  const auto again = [](int r, int c) { return ProtocolCell(r, c, true, true); };
  EXPECT_EQ(ScreenDifferences(session, again), "");

  session.Type("z");
  EXPECT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(WrittenScript(), kUploadZmodem);
  // The window stays on the screen after the end.
  EXPECT_EQ(ScreenDifferences(session, again), "");
}

}  // namespace
}  // namespace vortelin::testing
