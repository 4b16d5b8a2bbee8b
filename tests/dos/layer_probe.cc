// LAYERTST.COM, for the tests: uses every part of the DOS layer once and
// writes what it found on the screen, where the test reads it back from
// the dump taken at its exit. With M on the command line it first puts
// the screen in 40-column mode, so that the switch to 80 x 25 is seen;
// with E it ends with a message on standard error.
//
//   row 1   title                       row 6   the keys read, as the PC key stream
//   row 2   video mode                  row 7   the idle method
//   row 3   the vectors and handlers    row 8   vectors given back, cells, cursor
//   row 4   replacing OUT.TXT           row 9   replacing KEEP.TXT, made read-only
//   row 5   OUT.TXT's bytes read back   row 10  a text wrapping onto row 11
//   row 15  a blinking text             25,80   the parked cursor's cell

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/dos/bios_keyboard.hh"
#include "platform/dos/bios_video.hh"
#include "platform/dos/dos_files.hh"
#include "platform/dos/dos_process.hh"
#include "platform/dos/interrupt_vectors.hh"

namespace {

using namespace vortelin::dos;

constexpr int kExitInterrupted = 150;

// One row of text being put together.
class Line {
 public:
  Line& operator<<(std::string_view text) {
    for (char c : text) Put(c);
    return *this;
  }
  Line& operator<<(const char* text) { return *this << std::string_view(text); }
  // Numbers, error codes and flags in decimal.
  template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
  Line& operator<<(T value) {
    auto number = static_cast<unsigned>(value);
    char digits[5];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number != 0);
    while (count > 0) Put(digits[--count]);
    return *this;
  }
  std::string_view view() const { return {text_, length_}; }

 private:
  void Put(char c) {
    if (length_ < sizeof text_) text_[length_++] = c;
  }
  char text_[kTextColumns];
  std::size_t length_ = 0;
};

void Show(const VideoState& video, int row, int column, std::string_view text, std::uint8_t attribute) {
  std::uint16_t cells[kTextCells / 8];
  std::uint16_t cell = static_cast<std::uint16_t>((row - 1) * kTextColumns + column - 1);
  while (!text.empty()) {
    const std::size_t count = text.size() < sizeof cells / 2 ? text.size() : sizeof cells / 2;
    for (std::size_t i = 0; i < count; ++i) cells[i] = Cell(static_cast<std::uint8_t>(text[i]), attribute);
    WriteCells(video, cell, cells, static_cast<std::uint16_t>(count));
    cell = static_cast<std::uint16_t>(cell + count);
    text.remove_prefix(count);
  }
}

void Clear(const VideoState& video) {
  std::uint16_t row[kTextColumns];
  for (auto& cell : row) cell = Cell(' ', 0x07);
  for (int r = 0; r < kTextRows; ++r) WriteCells(video, static_cast<std::uint16_t>(r * kTextColumns), row, kTextColumns);
}

std::uint8_t CriticalErrorAnswer(std::uint8_t allowed) {
  return Interrupt<0x24>({.ax = vortelin::dos::Pair(allowed, 0)}).al();
}

// The DOS way to replace a file whole: a new temporary file, committed,
// then the old file deleted and the new one renamed (DOS renames over
// nothing). A target that cannot be deleted stays, and the temporary file
// goes. Notes each step's error code.
void Replace(Line& line, std::string_view target, std::string_view bytes) {
  const DosName name(target);
  const DosName temporary("VORTELIN.$$$");
  line << target;
  const DosResult<FileHandle> created = CreateNew(temporary);
  line << " new " << created.error;
  if (!created.ok()) return;
  const DosResult<std::uint16_t> written =
      Write(created.value, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  line << " write " << written.error << "/" << written.value;
  line << " commit " << Commit(created.value);
  line << " close " << Close(created.value);
  line << " del " << Delete(name);
  const DosError renamed = Rename(temporary, name);
  line << " ren " << renamed;
  if (renamed != DosError::kNone) line << " drop " << Delete(temporary);
}

}  // namespace

extern "C" int DosMain() {
  const FarPointer vectors_found[] = {GetVector(InterruptVectors::kBreak), GetVector(InterruptVectors::kCtrlC),
                              GetVector(InterruptVectors::kCriticalError)};
  InterruptVectors vectors;
  vectors.Install();

  if (CommandTail().find('M') != std::string_view::npos) Interrupt<0x10>({.ax = 0x0001});
  const VideoState found = QueryVideo();
  const VideoState video = EnsureText80x25();
  Clear(video);
  Show(video, 1, 1, "DOS LAYER PROBE", 0x1E);
  Show(video, 2, 1,
       (Line() << "FOUND " << found.mode << " " << found.columns << " MODE " << video.mode << " COLUMNS "
               << video.columns << " ROWS " << video.rows)
           .view(),
       0x07);

  {
    Line line;
    line << "VECTORS " << (GetVector(InterruptVectors::kBreak) == InterruptVectors::BreakHandler())
         << (GetVector(InterruptVectors::kCtrlC) == InterruptVectors::CtrlCHandler())
         << (GetVector(InterruptVectors::kCriticalError) == InterruptVectors::CriticalErrorHandler());
    asm volatile("int $0x1B" : : : "memory");
    line << " BREAK " << InterruptVectors::TakeBreak() << InterruptVectors::TakeBreak();
    asm volatile("int $0x23" : : : "memory");
    line << " CTRLC " << InterruptVectors::TakeCtrlC() << InterruptVectors::TakeCtrlC();
    line << " CRITICAL " << CriticalErrorAnswer(0x38) << " " << CriticalErrorAnswer(0x30) << " "
         << CriticalErrorAnswer(0x20) << " " << CriticalErrorAnswer(0x00);
    Show(video, 3, 1, line.view(), 0x07);
  }

  {
    Line line;
    Replace(line, "OUT.TXT", "NEW BYTES\r\n");
    Show(video, 4, 1, line.view(), 0x07);
  }
  {
    Line line;
    const DosName keep("KEEP.TXT");
    line << "READ-ONLY " << SetAttributes(keep, kReadOnly) << " " << GetAttributes(keep).value << " ";
    Replace(line, "KEEP.TXT", "LOST\r\n");
    Show(video, 9, 1, line.view(), 0x07);
  }
  {
    Line line;
    const DosResult<FileHandle> opened = OpenForReading(DosName("OUT.TXT"));
    char bytes[32];
    const DosResult<std::uint16_t> read = Read(opened.value, bytes, sizeof bytes);
    line << "READ " << opened.error << " " << read.error << "/" << read.value << " ";
    for (std::uint16_t i = 0; i < read.value; ++i) line << static_cast<unsigned char>(bytes[i]) << " ";
    line << Close(opened.value) << " MISSING " << OpenForReading(DosName("NONE.TXT")).error << " EXISTS "
         << CreateNew(DosName("OUT.TXT")).error;
    Show(video, 5, 1, line.view(), 0x07);
  }

  Show(video, 10, 77, "WRAPPING", 0x4F);
  Show(video, 15, 1, "BLINKING", 0x87);

  // The keys as the core's keyboard would deliver them: a character, or
  // 0 and the scan code; Ctrl+C is an interrupt request, not a key.
  int status = 0;
  {
    Line line;
    line << "KEYS";
    for (int keys = 0; keys < 15; ++keys) {
      KeyTest test = TestKey();
      while (!test.ready) {
        Idle();
        test = TestKey();
      }
      const BiosKey key = ReadKey();
      if (!(key == test.key)) line << " !";
      if (key.character == 3) {
        line << " ^C";
        status = kExitInterrupted;
        break;
      }
      if (key.IsBreak()) continue;
      line << " " << key.character;
      if (key.character == 0) line << " " << key.scan_code;
      if (key.character == '\r') break;
    }
    Show(video, 6, 1, line.view(), 0x07);
    Show(video, 7, 1, (Line() << "IDLE " << Idle()).view(), 0x07);
  }

  vectors.Restore();
  {
    Line line;
    line << "RESTORED " << (GetVector(InterruptVectors::kBreak) == vectors_found[0])
         << (GetVector(InterruptVectors::kCtrlC) == vectors_found[1])
         << (GetVector(InterruptVectors::kCriticalError) == vectors_found[2]);
    // The title's cells as the buffer holds them.
    std::uint16_t cells[4];
    ReadCells(video, 0, cells, 4);
    line << " CELLS " << cells[0] << " " << cells[3];
    SetCursor(video, 11, 33);
    const CursorPosition cursor = GetCursor(video);
    line << " CURSOR " << cursor.row << " " << cursor.column;
    Show(video, 8, 1, line.view(), 0x07);
  }

  // Parked: a space in black on black in the last cell, the cursor one
  // past it.
  Show(video, 25, 80, " ", 0x00);
  SetCursor(video, kTextRows, 0);
  // With E: a message on standard error after the screen work, as a
  // failure to write the script would leave one.
  if (CommandTail().find('E') != std::string_view::npos) {
    constexpr std::string_view kMessage = "probe: a message\r\n";
    Write(kStandardError, kMessage.data(), kMessage.size());
  }
  return status;
}
