#include "script/text_line_file.hh"

#include <cerrno>

namespace vortelin {
namespace {

constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kTab = 9;
constexpr int kCtrlZ = 26;
constexpr int kEscapeByte = 0;
// Bytes below this are written with a 0 byte before them.
constexpr unsigned char kFirstPlainByte = 27;
constexpr std::size_t kTabWidth = 8;

}  // namespace

std::string TextLineFile::PathName() const {
  const std::string_view text = name_.View();
  return std::string(text.substr(0, text.find_first_of(std::string_view(" \0", 2))));
}

void TextLineFile::Fail(int error) {
  status_ = FileStatus::Failure(error);
  if (first_error_ == 0) first_error_ = error;
}

void TextLineFile::OpenInput() {
  if (mode_ != Mode::kClosed) Close();
  ended_ = false;
  first_error_ = 0;
  if (const int error = input_.Open(directory_, PathName()); error != 0) {
    Fail(error);
    return;
  }
  mode_ = Mode::kInput;
  status_ = FileStatus::Success();
}

void TextLineFile::OpenOutput() {
  if (mode_ != Mode::kClosed) Close();
  ended_ = false;
  first_error_ = 0;
  if (const int error = output_.Open(directory_, PathName()); error != 0) {
    Fail(error);
    return;
  }
  mode_ = Mode::kOutput;
  status_ = FileStatus::Success();
}

void TextLineFile::ReadNextLine() {
  if (mode_ != Mode::kInput) {
    Fail(EBADF);
    return;
  }
  if (ended_) {
    status_ = FileStatus::EndOfFile();
    return;
  }
  status_ = FileStatus::EndOfFile();
  std::size_t stored = 0;
  auto store = [&](int byte) { record_.Set(++stored, static_cast<char>(byte)); };

  for (;;) {
    const int byte = input_.Peek();
    if (byte == InputFile::kError) {
      Fail(input_.error());
      break;
    }
    if (byte == InputFile::kEnd) break;
    if (stored == LineRecord::kWidth) {
      // A full record ends the line; the rest of a longer line is the next.
      status_ = FileStatus::Success();
      if (byte == kCarriageReturn) input_.Skip();
      break;
    }
    input_.Skip();
    if (byte == kCarriageReturn) {
      status_ = FileStatus::Success();
      break;
    }
    if (byte == kLineFeed) continue;
    if (byte == kCtrlZ) break;
    if (byte == kTab) {
      const std::size_t stop = (stored / kTabWidth + 1) * kTabWidth;
      while (stored < stop) store(' ');
      if (stored == LineRecord::kWidth) {
        status_ = FileStatus::Success();
        break;
      }
      continue;
    }
    if (byte == kEscapeByte) {
      const int escaped = input_.Next();
      if (escaped == InputFile::kEnd) {
        Fail(EILSEQ);
        break;
      }
      if (escaped == InputFile::kError) {
        Fail(input_.error());
        break;
      }
      store(escaped);
      continue;
    }
    store(byte);
  }
  for (std::size_t column = stored + 1; column <= LineRecord::kWidth; ++column) {
    record_.Set(column, ' ');
  }
  if (status_ != FileStatus::Success()) ended_ = true;
}

void TextLineFile::WriteLine() {
  if (mode_ != Mode::kOutput) {
    Fail(EBADF);
    return;
  }
  std::string line;
  for (const char c : record_.Trimmed()) {
    if (static_cast<unsigned char>(c) < kFirstPlainByte) line.push_back('\0');
    line.push_back(c);
  }
  line += "\r\n";
  if (const int error = output_.Write(line); error != 0) {
    Fail(error);
    return;
  }
  status_ = FileStatus::Success();
}

void TextLineFile::Close() {
  switch (mode_) {
    case Mode::kClosed:
      Fail(EBADF);
      return;
    case Mode::kInput:
      input_.Close();
      status_ = FileStatus::Success();
      break;
    case Mode::kOutput:
      if (const int error = output_.Commit(); error != 0) {
        Fail(error);
      } else {
        status_ = FileStatus::Success();
      }
      break;
  }
  mode_ = Mode::kClosed;
}

}  // namespace vortelin
