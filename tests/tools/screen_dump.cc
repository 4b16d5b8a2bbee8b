// screen_dump FOLDER PROGRAM [ARGUMENT...]: runs the program in FOLDER on an
// 80 x 25 pseudo-terminal, through the same libvterm screen as the
// end-to-end tests, until it waits for a key with the cursor hidden; then
// prints every cell, one row per line, as CODEPOINT:ATTRIBUTE in hex
// ("2554:1e"), and ends the program with Ctrl+C. tools/screenshot turns
// the dump into a picture.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "e2e/pty_session.hh"

int main(int argc, char** argv) {
  using namespace vortelin::testing;
  if (argc < 3) {
    std::fprintf(stderr, "usage: screen_dump FOLDER PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  try {
    const std::vector<std::string> command(argv + 2, argv + argc);
    PtySession session(command, argv[1]);
    if (!session.WaitUntil([&] { return !session.CursorVisible(); })) {
      std::fprintf(stderr, "screen_dump: %s never waited for a key\n", argv[2]);
      return 1;
    }
    // A frame comes in one write, but the terminal may pass it on in parts.
    session.WaitUntil([] { return false; }, std::chrono::milliseconds(300));
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const int attribute = session.PcAttribute(row, column);
        if (attribute < 0) {
          std::fprintf(stderr, "screen_dump: row %d, column %d is not in PC colours\n", row,
                       column);
          return 1;
        }
        std::printf("%s%04x:%02x", column > 1 ? " " : "",
                    static_cast<unsigned>(session.CodePoint(row, column)),
                    static_cast<unsigned>(attribute));
      }
      std::printf("\n");
    }
    session.Press(Keystroke::Ctrl('c'));
    session.WaitExit();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "screen_dump: %s\n", error.what());
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
