// vortelin-check --script against vortelin itself: on the same files, the
// same keys leave the same VESK.BAT, byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/vortelin_test.hh"
#include "support/config_lines.hh"

namespace vortelin::testing {
namespace {

class CheckScriptTest : public VortelinTest {};

TEST_F(CheckScriptTest, LeavesTheBytesVortelinWrites) {
  // LF lines, the last without one, a control byte and a value cut at its
  // width, under the lower-case name.
  const std::string config =
      WithLineEnds(StandardConfig(), "\n") + ConfigLine("EDIT", "ed\x01tor-long").substr(0, 40);
  std::filesystem::remove(dir_.path() / "VORTELIN.CFG");
  dir_.Write("vortelin.cfg", config);
  for (const std::string keys : {"q", "e", "l", "s", "t", "dz", "dy", "dp", "uz", "uy", "up", "xdqUz"}) {
    std::filesystem::remove(dir_.path() / "VESK.BAT");
    PtySession& session = StartAtMenu();
    session.Type(keys);
    ASSERT_EQ(session.WaitExit(), 0) << keys;
    const std::string written = WrittenScript();
    std::filesystem::remove(dir_.path() / "VESK.BAT");

    const Captured check = RunInFolder({VORTELIN_CHECK_BINARY, "--script", keys}, dir_.path());
    EXPECT_EQ(check.status, 1) << keys << ": the EDIT value is cut";
    EXPECT_EQ(check.out, written) << keys;
    EXPECT_EQ(dir_.Listing(), "VORTELIN.SCR vortelin.cfg") << keys;
  }
}

}  // namespace
}  // namespace vortelin::testing
