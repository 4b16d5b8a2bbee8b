// The DOS layer in DOSBox's own DOS, through LAYERTST.COM: the screen it
// leaves, cell by cell, with the cursor and the exit status as the exit
// dump saw them; the keys of the compatible read; the files it replaced.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dosbox_session.hh"

namespace vortelin::testing {
namespace {

constexpr BiosKeystroke kA = 0x1E61;
constexpr BiosKeystroke kQ = 0x1071;
constexpr BiosKeystroke kZ = 0x2C7A;
constexpr BiosKeystroke kEnter = 0x1C0D;
constexpr BiosKeystroke kF1 = 0x3B00;
constexpr BiosKeystroke kF10 = 0x4400;
constexpr BiosKeystroke kDelete = 0x5300;
constexpr BiosKeystroke kPageDown = 0x5100;
constexpr BiosKeystroke kShiftF1 = 0x5400;
constexpr BiosKeystroke kCtrlC = 0x2E03;
constexpr BiosKeystroke kCtrlBreak = 0x0000;

// The cells a screen should hold: a space in light grey on black where
// nothing is put.
class ExpectedScreen {
 public:
  ExpectedScreen() {
    for (std::size_t i = 0; i < cells_.size(); i += 2) cells_[i] = ' ', cells_[i + 1] = 0x07;
  }
  // From row and column (from 1) on, running on into the next row.
  ExpectedScreen& Put(int row, int column, std::string_view text, std::uint8_t attribute = 0x07) {
    auto cell = static_cast<std::size_t>((row - 1) * ExitDump::kColumns + column - 1);
    for (const char c : text) {
      cells_[cell * 2] = static_cast<std::uint8_t>(c);
      cells_[cell * 2 + 1] = attribute;
      ++cell;
    }
    return *this;
  }
  const std::array<std::uint8_t, ExitDump::kRows * ExitDump::kColumns * 2>& cells() const { return cells_; }

 private:
  std::array<std::uint8_t, ExitDump::kRows * ExitDump::kColumns * 2> cells_{};
};

void ExpectScreen(const ExpectedScreen& expected, const ExitDump& dump) {
  int wrong = 0;
  for (int row = 1; row <= ExitDump::kRows; ++row) {
    for (int column = 1; column <= ExitDump::kColumns; ++column) {
      const auto cell = static_cast<std::size_t>(((row - 1) * ExitDump::kColumns + column - 1) * 2);
      if (dump.Character(row, column) == expected.cells()[cell] &&
          dump.Attribute(row, column) == expected.cells()[cell + 1]) {
        continue;
      }
      if (++wrong <= 10) {
        ADD_FAILURE() << "row " << row << ", column " << column << ": '" << dump.Character(row, column)
                      << "' in " << std::hex << +dump.Attribute(row, column) << ", expected '"
                      << expected.cells()[cell] << "' in " << +expected.cells()[cell + 1] << std::dec
                      << "\n  row: " << dump.Text(row);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

class DosLayer : public ::testing::Test {
 protected:
  DosBoxSession session_{VORTELIN_DOS_PROGRAMS};

  // The one program end of a run of the probe.
  ExitDump RunProbe(const std::string& command, const std::vector<BiosKeystroke>& keys) {
    const DosBoxRun run = session_.RunWithKeys(command, keys);
    EXPECT_TRUE(run.finished) << run.log;
    if (run.exits.size() != 1) {
      ADD_FAILURE() << run.exits.size() << " program ends\n" << run.log;
      return {};
    }
    return run.exits.front();
  }
};

TEST_F(DosLayer, LeavesItsScreenCursorAndStatus) {
  session_.drive_c().Write("OUT.TXT", "OLD\r\n");
  session_.drive_c().Write("KEEP.TXT", "KEEP\r\n");
  if (!session_.MakeUndeletable("KEEP.TXT")) GTEST_SKIP() << "no immutable files here (root only)";
  const ExitDump dump = RunProbe("LAYERTST", {kA, kF10, kDelete, kShiftF1, kPageDown, kCtrlC, kZ});

  ExpectedScreen expected;
  expected.Put(1, 1, "DOS LAYER PROBE", 0x1E)
      .Put(2, 1, "FOUND 3 80 MODE 3 COLUMNS 80 ROWS 25")
      .Put(3, 1, "VECTORS 111 BREAK 10 CTRLC 10 CRITICAL 3 0 0 3")
      .Put(4, 1, "OUT.TXT new 0 write 0/11 commit 0 close 0 del 0 ren 0")
      .Put(5, 1, "READ 0 0/11 78 69 87 32 66 89 84 69 83 13 10 0 MISSING 2 EXISTS 80")
      .Put(6, 1, "KEYS 97 0 68 0 83 0 84 0 81 ^C")
      .Put(7, 1, "IDLE 2")  // DOSBox does not take INT 2Fh AX=1680h: HLT
      // 'D' and ' ' in yellow on blue: 1E44h, 1E20h.
      .Put(8, 1, "RESTORED 111 CELLS 7748 7712 CURSOR 11 33")
      // DOSBox takes the read-only attribute and drops it; it calls the
      // failed delete "file not found".
      .Put(9, 1, "READ-ONLY 0 32 KEEP.TXT new 0 write 0/6 commit 0 close 0 del 2 ren 5 drop 0")
      .Put(10, 77, "WRAPPING", 0x4F)
      .Put(15, 1, "BLINKING", 0x87)
      .Put(25, 80, " ", 0x00);
  ExpectScreen(expected, dump);
  EXPECT_EQ(dump.cursor_row, 25);
  EXPECT_EQ(dump.cursor_column, 0);
  EXPECT_EQ(dump.status, 150);
  EXPECT_EQ(dump.video_mode, 3);

  EXPECT_EQ(session_.drive_c().Listing(), "KEEP.TXT OUT.TXT");
  EXPECT_EQ(session_.drive_c().Read("OUT.TXT"), "NEW BYTES\r\n");
  EXPECT_EQ(session_.drive_c().Read("KEEP.TXT"), "KEEP\r\n");
}

TEST_F(DosLayer, SwitchesAScreenNotIn80x25ToMode3) {
  const ExitDump dump = RunProbe("LAYERTST M", {kEnter});
  EXPECT_EQ(dump.Text(2), "FOUND 1 40 MODE 3 COLUMNS 80 ROWS 25");
  EXPECT_EQ(dump.video_mode, 3);
  EXPECT_EQ(dump.Text(1), "DOS LAYER PROBE");
}

// A monochrome card's text mode: its buffer at B000:0000 instead.
TEST_F(DosLayer, WritesTheMonochromeBufferInMode7) {
  session_.set_machine("hercules");
  const ExitDump dump = RunProbe("LAYERTST", {kEnter});
  EXPECT_EQ(dump.video_mode, 7);
  EXPECT_EQ(dump.Text(2), "FOUND 7 80 MODE 7 COLUMNS 80 ROWS 25");
  EXPECT_EQ(dump.Text(1), "DOS LAYER PROBE");
  EXPECT_EQ(dump.Attribute(1, 1), 0x1E);
  EXPECT_EQ(dump.Attribute(25, 80), 0x00);
  EXPECT_EQ(dump.cursor_row, 25);
}

// What a failure message after the screen work meets: with the cursor
// parked past the last row, DOS's output to the console scrolls the
// screen by two rows (in DOSBox, whose BIOS also drops the first
// character), so the run's last screen is gone unless the cursor is put
// back on the screen first.
TEST_F(DosLayer, AMessageWithTheCursorParkedScrollsTheScreen) {
  const ExitDump dump = RunProbe("LAYERTST E", {kEnter});
  EXPECT_EQ(dump.Text(1), "VECTORS 111 BREAK 10 CTRLC 10 CRITICAL 3 0 0 3");
  EXPECT_EQ(dump.Text(24), " robe: a message");
  EXPECT_EQ(dump.cursor_row, 24);
  EXPECT_EQ(dump.cursor_column, 0);
}

// The compatible read as the core's keyboard would pass it on: a
// character, or 0 and the scan code; Ctrl+C an interrupt request;
// Ctrl+Break's 0000h nothing.
TEST_F(DosLayer, ReadsKeysAsTheCompatibleReadGivesThem) {
  struct Case {
    std::vector<BiosKeystroke> keys;
    std::string_view read;
    int status;
  };
  const Case cases[] = {
      {{kQ, kEnter}, "KEYS 113 13", 0},
      {{kCtrlBreak, kA, kEnter}, "KEYS 97 13", 0},
      {{kF1, kCtrlC, kA}, "KEYS 0 59 ^C", 150},
      {{kCtrlC}, "KEYS ^C", 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    const ExitDump dump = RunProbe("LAYERTST", c.keys);
    EXPECT_EQ(dump.Text(6), c.read);
    EXPECT_EQ(dump.status, c.status);
  }
}

TEST_F(DosLayer, EachProgramEndIsDumpedInTurn) {
  // The buffer holds 15 keys: the 16th does not fit, and the stuffer says
  // so with status 1.
  const std::vector<BiosKeystroke> keys(16, kA);
  const DosBoxRun run = session_.Run({KeyStuffCommand(keys), "LAYERTST"});
  ASSERT_EQ(run.exits.size(), 2u) << run.log;
  EXPECT_EQ(run.exits[0].status, 1);
  EXPECT_EQ(run.exits[1].Text(6), "KEYS 97 97 97 97 97 97 97 97 97 97 97 97 97 97 97");
}

}  // namespace
}  // namespace vortelin::testing
