#include "script/text_line_file.hh"

#include <algorithm>
#include <cstring>

namespace vortelin {
namespace {

// How a line is read, from where the last read stopped:
// - CR, CR LF and LF each end a line; LF CR is a line end, then an empty
//   line.
// - TAB becomes spaces up to the next tab stop: columns 9, 17, ..., 73, 81.
//   A tab that fills the record ends it, and the byte after the tab is the
//   next record's, even a line end.
// - Ctrl-Z ends the file.
// - 0 puts the byte after it into the record, whatever that byte is; a 0 as
//   the file's last byte is a failed read.
// - Every other byte goes into the record as it is.
// - 80 characters end a record. A line end right after them belongs to it;
//   any other byte starts the next record, the rest of a longer line.
// - A last line without a line end (or cut short by Ctrl-Z) is a line; the
//   read after it reports end of file.

constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kTab = 9;
constexpr int kCtrlZ = 26;
constexpr int kEscapeByte = 0;
constexpr std::size_t kTabWidth = 8;
// Every byte the rules single out is below this; so is every byte that
// is written with a 0 byte before it.
constexpr unsigned char kFirstPlainByte = 27;

constexpr std::size_t kRecordWidth = LineRecord::kWidth;

enum class RecordEnd {
  kLineEnd,     // the next record starts a new line
  kRecordFull,  // the line goes on in the next record
  kFileEnd,     // the end of the file, or Ctrl-Z
  kFailed,      // a read failed, or the file ended right after a 0 byte
};

// Takes CR LF, CR or LF if one comes next.
bool TakeLineEnd(InputCursor& input) {
  const int next = input.Peek();
  if (next == kLineFeed) {
    input.Skip();
    return true;
  }
  if (next != kCarriageReturn) return false;
  input.Skip();
  if (input.Peek() == kLineFeed) input.Skip();
  return true;
}

// Takes one record's bytes from `input` into `line` by the rules above;
// `stored` counts the characters put there.
RecordEnd TakeRecord(InputCursor& input, char* line, std::size_t& stored, bool& ctrl_z) {
  for (;;) {
    // Plain bytes, the bulk of any file, go in as one run.
    const std::span<const std::uint8_t> bytes = input.Unread();
    const std::size_t reach = std::min(bytes.size(), kRecordWidth - stored);
    std::size_t run = 0;
    while (run < reach && bytes[run] >= kFirstPlainByte) ++run;
    if (run != 0) std::memcpy(line + stored, bytes.data(), run);
    stored += run;
    input.Skip(run);

    const int byte = input.Peek();
    if (byte == InputCursor::kError) return RecordEnd::kFailed;
    if (byte == InputCursor::kEnd) return RecordEnd::kFileEnd;
    if (TakeLineEnd(input)) return RecordEnd::kLineEnd;
    if (stored == kRecordWidth) return RecordEnd::kRecordFull;
    input.Skip();
    switch (byte) {
      case kTab:
        do {
          line[stored++] = ' ';
        } while (stored % kTabWidth != 0);
        if (stored == kRecordWidth) return RecordEnd::kRecordFull;
        break;
      case kCtrlZ:
        ctrl_z = true;
        return RecordEnd::kFileEnd;
      case kEscapeByte: {
        const int escaped = input.Peek();
        if (escaped < 0) return RecordEnd::kFailed;
        input.Skip();
        line[stored++] = static_cast<char>(escaped);
        break;
      }
      default:
        line[stored++] = static_cast<char>(byte);
        break;
    }
  }
}

}  // namespace

int InputCursor::Refill() {
  if (file_ == nullptr) return kEnd;
  const std::span<const std::uint8_t> bytes = file_->ReadSome();
  next_ = bytes.data();
  end_ = next_ + bytes.size();
  if (next_ != end_) return *next_;
  return file_->error().failed() ? kError : kEnd;
}

std::string_view TextLineFile::PathName() const {
  const std::string_view text = name_.View();
  std::size_t length = 0;
  while (length < text.size() && text[length] != ' ' && text[length] != '\0') ++length;
  return text.substr(0, length);
}

void TextLineFile::Fail(FileError error) {
  status_ = FileStatus::Failure(error.code);
  if (!first_error_.failed()) first_error_ = error;
}

void TextLineFile::ClearReadState() {
  ended_ = false;
  past_last_line_ = false;
  first_error_ = {};
  place_ = {};
  next_place_ = {1, 1};
  ctrl_z_place_ = {};
  bytes_after_ctrl_z_ = false;
}

void TextLineFile::Open(Mode mode) {
  if (mode_ != Mode::kClosed) Close();
  ClearReadState();
  FileError error;
  if (mode == Mode::kInput) {
    const FileSystem::OpenedInput opened = files_.OpenInput(PathName());
    input_ = opened.file;
    error = opened.error;
    cursor_.Start(input_);
  } else {
    const FileSystem::OpenedOutput opened = files_.OpenReplacement(PathName());
    output_ = opened.file;
    error = opened.error;
  }
  if (error.failed()) {
    Fail(error);
    return;
  }
  mode_ = mode;
  status_ = FileStatus::Success();
}

void TextLineFile::ReadNextLine() {
  if (mode_ != Mode::kInput) {
    Fail({kFileNotOpen});
    return;
  }
  if (ended_) {
    status_ = FileStatus::EndOfFile();
    return;
  }
  place_ = next_place_;
  char line[kRecordWidth];
  std::size_t stored = 0;
  bool ctrl_z = false;
  const RecordEnd end =
      past_last_line_ ? RecordEnd::kFileEnd : TakeRecord(cursor_, line, stored, ctrl_z);
  std::memset(line + stored, ' ', kRecordWidth - stored);
  std::memcpy(record_.data(), line, kRecordWidth);
  status_ = FileStatus::Success();
  switch (end) {
    case RecordEnd::kLineEnd:
      next_place_ = {place_.line + 1, 1};
      break;
    case RecordEnd::kRecordFull:
      next_place_ = {place_.line, place_.column + kRecordWidth};
      break;
    case RecordEnd::kFileEnd:
      if (ctrl_z) {
        ctrl_z_place_ = {place_.line, place_.column + stored};
        bytes_after_ctrl_z_ = cursor_.Peek() >= 0;
      }
      // A line cut short by the end is still a line; the end comes next.
      past_last_line_ = true;
      if (stored == 0) {
        status_ = FileStatus::EndOfFile();
        ended_ = true;
      }
      break;
    case RecordEnd::kFailed:
      Fail(input_->error().failed() ? input_->error() : FileError{kEscapeAtEnd});
      ended_ = true;
      break;
  }
}

void TextLineFile::WriteLine() {
  if (mode_ != Mode::kOutput) {
    Fail({kFileNotOpen});
    return;
  }
  // Every byte may take a 0 byte before it; then CR LF.
  char line[2 * kRecordWidth + 2];
  std::size_t length = 0;
  for (const char c : record_.Trimmed()) {
    if (static_cast<unsigned char>(c) < kFirstPlainByte) line[length++] = '\0';
    line[length++] = c;
  }
  line[length++] = '\r';
  line[length++] = '\n';
  if (const FileError error = output_->Write({line, length}); error.failed()) {
    Fail(error);
    return;
  }
  status_ = FileStatus::Success();
}

void TextLineFile::Close() {
  switch (mode_) {
    case Mode::kClosed:
      Fail({kFileNotOpen});
      return;
    case Mode::kInput:
      Drop();
      status_ = FileStatus::Success();
      return;
    case Mode::kOutput:
      if (const FileError error = output_->Commit(); error.failed()) {
        Fail(error);
      } else {
        status_ = FileStatus::Success();
      }
      output_ = nullptr;
      break;
  }
  mode_ = Mode::kClosed;
}

void TextLineFile::Drop() {
  switch (mode_) {
    case Mode::kClosed:
      return;
    case Mode::kInput:
      input_->Close();
      input_ = nullptr;
      cursor_.Start(nullptr);
      break;
    case Mode::kOutput:
      output_->Discard();
      output_ = nullptr;
      break;
  }
  mode_ = Mode::kClosed;
}

}  // namespace vortelin
