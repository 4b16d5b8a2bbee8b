#include "platform/windows/windows_console.hh"

#include "platform/windows/windows_api.hh"

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <string>

#include "platform/windows/console_keys.hh"
#include "platform/host/interrupt_flag.hh"
#include "types/cp437.hh"

namespace vortelin {
namespace {

static_assert(console_state::kRightAlt == RIGHT_ALT_PRESSED);
static_assert(console_state::kLeftAlt == LEFT_ALT_PRESSED);
static_assert(console_state::kRightCtrl == RIGHT_CTRL_PRESSED);
static_assert(console_state::kLeftCtrl == LEFT_CTRL_PRESSED);
static_assert(console_state::kShift == SHIFT_PRESSED);
static_assert(console_state::kNumLock == NUMLOCK_ON);
static_assert(console_state::kScrollLock == SCROLLLOCK_ON);
static_assert(console_state::kCapsLock == CAPSLOCK_ON);
static_assert(console_state::kEnhanced == ENHANCED_KEY);

constexpr DWORD kEventsPerRead = 64;

// Shared with the control handler, which runs on a thread of its own.
std::atomic<bool> control_event_came{false};
std::atomic<HANDLE> wake_event{nullptr};

BOOL WINAPI OnControlEvent(DWORD type) {
  InterruptFlag::Raise();
  control_event_came.store(true);
  if (const HANDLE wake = wake_event.load()) ::SetEvent(wake);
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) {
    // The console closes, or the session ends: the process is ended as
    // soon as this returns. Held here, the run reaches its check point and
    // ends by itself, removing its temporary file; the end of the process
    // ends this thread.
    ::Sleep(INFINITE);
  }
  return TRUE;
}

// What a crash puts back on its way down: the mode of the input and the
// cursor as they were found.
struct FoundState {
  HANDLE input = INVALID_HANDLE_VALUE;
  DWORD input_mode = 0;
  HANDLE output = INVALID_HANDLE_VALUE;
  CONSOLE_CURSOR_INFO cursor{};
};
FoundState found_for_crash;
LPTOP_LEVEL_EXCEPTION_FILTER previous_crash_filter = nullptr;

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
  ::SetConsoleMode(found_for_crash.input, found_for_crash.input_mode);
  ::SetConsoleCursorInfo(found_for_crash.output, &found_for_crash.cursor);
  return previous_crash_filter != nullptr ? previous_crash_filter(exception)
                                          : EXCEPTION_CONTINUE_SEARCH;
}

HANDLE OpenConsole(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

std::runtime_error NoConsole(const char* what) {
  return std::runtime_error(std::string("no console: ") + what + " failed, error " +
                            std::to_string(::GetLastError()));
}

}  // namespace

WindowsConsole::WindowsConsole() {
  const HANDLE input = OpenConsole(L"CONIN$");
  if (input == INVALID_HANDLE_VALUE) throw NoConsole("opening CONIN$");
  const HANDLE output = OpenConsole(L"CONOUT$");
  if (output == INVALID_HANDLE_VALUE) {
    ::CloseHandle(input);
    throw NoConsole("opening CONOUT$");
  }
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  CONSOLE_CURSOR_INFO cursor{};
  const HANDLE wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const char* failed = nullptr;
  if (!::GetConsoleMode(input, &input_mode) || !::GetConsoleMode(output, &output_mode)) {
    failed = "GetConsoleMode";
  } else if (!::GetConsoleScreenBufferInfo(output, &buffer)) {
    failed = "GetConsoleScreenBufferInfo";
  } else if (!::GetConsoleCursorInfo(output, &cursor)) {
    failed = "GetConsoleCursorInfo";
  } else if (wake == nullptr) {
    failed = "CreateEvent";
  }
  if (failed != nullptr) {
    const std::runtime_error error = NoConsole(failed);
    if (wake != nullptr) ::CloseHandle(wake);
    ::CloseHandle(output);
    ::CloseHandle(input);
    throw error;
  }
  input_ = input;
  output_ = output;
  wake_ = wake;
  found_input_mode_ = input_mode;
  found_output_mode_ = output_mode;
  found_cursor_size_ = cursor.dwSize;
  found_cursor_visible_ = cursor.bVisible != 0;
  left_ = buffer.srWindow.Left;
  top_ = buffer.srWindow.Top;

  control_event_came.store(false);
  wake_event.store(wake_);
  ::SetConsoleCtrlHandler(OnControlEvent, TRUE);
  found_for_crash = {input, input_mode, output, cursor};
  previous_crash_filter = ::SetUnhandledExceptionFilter(OnCrash);

  // Key events one by one, no echo; Ctrl+C and Ctrl+Break stay control
  // events (processed input). Key sequences, mouse and window events off.
  const DWORD raw = (input_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                     ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT |
                                                     ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                    ENABLE_PROCESSED_INPUT;
  ::SetConsoleMode(input_, raw);
}

WindowsConsole::~WindowsConsole() {
  Finish();
  ::SetUnhandledExceptionFilter(previous_crash_filter);
  ::SetConsoleCtrlHandler(OnControlEvent, FALSE);
  wake_event.store(nullptr);
  ::CloseHandle(wake_);
  ::CloseHandle(output_);
  ::CloseHandle(input_);
}

void WindowsConsole::Finish(bool line_follows) {
  if (finished_) return;
  finished_ = true;
  // Column 1 below the screen; a window of 25 rows or fewer has no row
  // below it, and the cursor goes to its last row instead.
  bool row_below = true;
  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  if (::GetConsoleScreenBufferInfo(output_, &buffer)) {
    const int below = top_ + kScreenRows;
    row_below = below <= buffer.srWindow.Bottom;
    const int row = row_below ? below : buffer.srWindow.Bottom;
    const int last = buffer.dwSize.Y - 1;
    ::SetConsoleCursorPosition(output_, {left_, static_cast<SHORT>(std::clamp(row, 0, last))});
  }
  CONSOLE_CURSOR_INFO cursor{found_cursor_size_, found_cursor_visible_ ? TRUE : FALSE};
  ::SetConsoleCursorInfo(output_, &cursor);
  ::SetConsoleMode(output_, found_output_mode_);
  ::SetConsoleMode(input_, found_input_mode_);
  // The line that follows then starts on a row of its own: the line feed
  // scrolls the console by one, as a terminal's.
  if (line_follows && !row_below && (found_output_mode_ & ENABLE_PROCESSED_OUTPUT) != 0) {
    DWORD written = 0;
    ::WriteConsoleA(output_, "\n", 1, &written, nullptr);
  }
}

bool WindowsConsole::KeyWaiting() {
  TakeControlEvents();
  ReadEvents();
  return Ready();
}

void WindowsConsole::AwaitKey() {
  TakeControlEvents();
  if (Ready()) return;
  const std::array<HANDLE, 2> handles = {wake_, input_};
  // The input is signalled while it holds any event; ReadEvents takes them
  // all, so this wait never spins.
  if (::WaitForMultipleObjects(2, handles.data(), FALSE, INFINITE) == WAIT_FAILED) InputLost();
  TakeControlEvents();
}

std::uint8_t WindowsConsole::TakeRealKey() {
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void WindowsConsole::TakeControlEvents() {
  if (control_event_came.exchange(false)) StandInDue();
}

void WindowsConsole::ReadEvents() {
  while (!input_lost_) {
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(input_, &waiting)) return InputLost();
    if (waiting == 0) return;
    std::array<INPUT_RECORD, kEventsPerRead> records;
    DWORD got = 0;
    if (!::ReadConsoleInputW(input_, records.data(), std::min(waiting, kEventsPerRead), &got) ||
        got == 0) {
      return InputLost();
    }
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      const PcKey pc = PcKeyFromConsole({key.bKeyDown != 0, key.wVirtualScanCode,
                                         static_cast<char16_t>(key.uChar.UnicodeChar),
                                         key.dwControlKeyState});
      const PcKeyChars chars = CharsOf(pc);
      for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n) {
        keys_.insert(keys_.end(), chars.begin(), chars.end());
      }
    }
  }
}

// The console is gone: the keyboard will never deliver again, so the run
// ends as interrupted instead of waiting for ever.
void WindowsConsole::InputLost() { input_lost_ = true; }

void WindowsConsole::Show(const TextScreen& screen) {
  if (finished_ || output_failed_) return;
  // The console's attribute bits are the PC's, blink bit included (which
  // the console shows as a bright background).
  std::array<CHAR_INFO, kScreenCells> cells;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const ScreenCell& cell = screen.Cell(static_cast<int>(i));
    cells[i].Char.UnicodeChar = static_cast<WCHAR>(cp437::kToUnicode[cell.character]);
    cells[i].Attributes = cell.attribute.value;
  }
  SMALL_RECT region{left_, top_, static_cast<SHORT>(left_ + kScreenColumns - 1),
                    static_cast<SHORT>(top_ + kScreenRows - 1)};
  if (!::WriteConsoleOutputW(output_, cells.data(), {kScreenColumns, kScreenRows}, {0, 0}, &region)) {
    // Nothing can be shown: the run ends as interrupted.
    output_failed_ = true;
    InterruptFlag::Raise();
    return;
  }
  if (!screen.CursorHidden()) {
    const ScreenPosition at = ScreenPosition::FromCell(screen.Cursor());
    ::SetConsoleCursorPosition(output_, {static_cast<SHORT>(left_ + at.Column() - 1),
                                         static_cast<SHORT>(top_ + at.Row() - 1)});
  }
  ShowCursor(!screen.CursorHidden());
}

void WindowsConsole::ShowCursor(bool visible) {
  if (cursor_visible_ == visible) return;
  cursor_visible_ = visible;
  CONSOLE_CURSOR_INFO cursor{found_cursor_size_, visible ? TRUE : FALSE};
  ::SetConsoleCursorInfo(output_, &cursor);
}

}  // namespace vortelin
