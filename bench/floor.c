/* The floor for start-to-screen: the least a full-screen menu can do. Raw
 * mode, one pre-encoded frame in one write, a key wait in poll(2), the
 * terminal restored, a 29-byte script written. */

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "floor_frame.h"

static const char kScript[] = "ECHO OFF\r\nCLS\r\nC:\r\nCD\\NIXAR\r\n";

int main(void) {
  struct termios saved;
  const int is_terminal = tcgetattr(0, &saved) == 0;
  if (is_terminal) {
    struct termios raw = saved;
    raw.c_lflag &= (tcflag_t) ~(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_iflag &= (tcflag_t) ~(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &raw);
  }
  if (write(1, kFirstFrame, sizeof kFirstFrame - 1) < 0) return 1;

  struct pollfd input = {0, POLLIN, 0};
  char key;
  if (poll(&input, 1, -1) == 1 && read(0, &key, 1) < 0) return 1;

  if (is_terminal) tcsetattr(0, TCSANOW, &saved);
  if (write(1, kEnd, sizeof kEnd - 1) < 0) return 1;
  const int script = open("VESK.BAT", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (script < 0 || write(script, kScript, sizeof kScript - 1) != (ssize_t)(sizeof kScript - 1)) {
    return 1;
  }
  return close(script) == 0 ? 0 : 1;
}
