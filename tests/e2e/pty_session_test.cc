// The harness itself, on plain shell commands.

#include "e2e/pty_session.hh"

#include <gtest/gtest.h>

#include <csignal>

#include "support/temp_dir.hh"

namespace vortelin::testing {
namespace {

std::vector<std::string> Shell(const std::string& script) { return {"/bin/sh", "-c", script}; }

TEST(PtySessionTest, ReadsTextColoursBlinkAndCursorThroughTheScreen) {
  TempDir dir;
  PtySession session(Shell("pwd; printf '\\033[5;31;44mhi\\033[0;93;40m!\\033[?25l'; exit 7"),
                     dir.path());
  ASSERT_EQ(session.WaitExit(), 7);
  // The program runs in the folder given.
  EXPECT_EQ(session.RowText(1, 1, static_cast<int>(dir.path().string().size())), dir.path().string());
  EXPECT_EQ(session.RowText(2, 1, 3), "hi!");
  EXPECT_EQ(session.Foreground(2, 1), 1);
  EXPECT_EQ(session.Background(2, 1), 4);
  EXPECT_TRUE(session.Blink(2, 1));
  // Red (ANSI 1) on blue (ANSI 4), blinking; bright yellow (93) on black.
  EXPECT_EQ(session.PcAttribute(2, 2), 0x80 | 0x14);
  EXPECT_EQ(session.PcAttribute(2, 3), 0x0E);
  // Never painted: the terminal's default colours.
  EXPECT_EQ(session.PcAttribute(2, 4), -1);
  EXPECT_EQ(session.CodePoint(2, 4), U' ');
  EXPECT_FALSE(session.CursorVisible());
}

TEST(PtySessionTest, SendsTheBytesOfRealKeysAndSeesTheModeChange) {
  TempDir dir;
  PtySession session(Shell("stty raw -echo; head -c 12 | od -An -tx1"), dir.path());
  // Only once stty has run do keys arrive byte for byte.
  ASSERT_TRUE(session.WaitUntil([&] { return (session.Mode().c_lflag & ICANON) == 0; }));
  session.Press({Keystroke::Key(VTERM_KEY_PAGEDOWN), Keystroke::Key(VTERM_KEY_LEFT, VTERM_MOD_CTRL),
                 Keystroke::Char('a'), Keystroke::Ctrl('c')});
  ASSERT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(session.RowText(1, 1, 36), " 1b 5b 36 7e 1b 5b 31 3b 35 44 61 03");
  EXPECT_FALSE(SameMode(session.Mode(), session.initial_mode()));
}

TEST(PtySessionTest, ReportsDeathBySignalAndStops) {
  TempDir dir;
  PtySession session(Shell("printf ready; exec sleep 10"), dir.path());
  ASSERT_TRUE(session.WaitForText(1, 1, "ready"));
  session.Signal(SIGTSTP);
  EXPECT_TRUE(session.WaitStopped());
  session.Signal(SIGTERM);
  session.Signal(SIGCONT);
  EXPECT_EQ(session.WaitExit(), 128 + SIGTERM);
}

// What the program's own handling of SIGXFSZ is measured against: left at
// its default, the signal kills a writer that reaches the limit.
TEST(PtySessionTest, FileSizeLimitStopsAWriterWithSigxfsz) {
  TempDir dir;
  PtySession session({"/bin/sh", "-c", "exec head -c 100 /dev/zero >out"}, dir.path(),
                     PtyOptions::FileSizeLimit(10));
  EXPECT_EQ(session.WaitExit(), 128 + SIGXFSZ);
  EXPECT_EQ(dir.Read("out"), std::string(10, '\0'));
}

}  // namespace
}  // namespace vortelin::testing
