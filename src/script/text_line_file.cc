#include "script/text_line_file.hh"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>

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

// All the bytes the line rules look at one by one are below this.
constexpr unsigned char kFirstUnspecialByte = 27;

// The top bit of the first byte of `word` (in memory order) that is below
// 27 is set, and no bit before it; 0 when there is none. The classic test
// for a byte below n is exact for the first such byte: only bytes after it
// can be flagged wrongly.
constexpr std::uint64_t FirstLowByte(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kTopBits = 0x8080808080808080;
  return (word - kOnes * kFirstUnspecialByte) & ~word & kTopBits;
}

constexpr std::size_t kRecordWidth = LineRecord::kWidth;
constexpr LineRecord kBlankRecord;
constexpr std::string_view kSpaces = kBlankRecord.View();

enum class Stop {
  kBufferEnd,   // more of the line may follow in the next buffer
  kRecordFull,  // by bytes stored as they are: a CR right after belongs to it
  kLineEnd,     // by a CR, or by a tab that filled the record
  kFileEnd,     // Ctrl-Z
  kEscapeCut,   // a 0 byte was the buffer's last: its byte is the next one
};

struct Taken {
  Stop stop;
  std::size_t bytes;   // taken from the buffer
  std::size_t stored;  // in the record now
};

// Spaces from `from` on: at least up to the next multiple of 8. Where 8
// fit, as one store of constant size, which is cheaper than a call with
// the exact count; the caller's later stores overwrite the spare ones.
void PutSpaces(char* record, std::size_t from) {
  static_assert(kRecordWidth % kTabWidth == 0);
  if (kRecordWidth - from >= kTabWidth) {
    std::memcpy(record + from, kSpaces.data(), kTabWidth);
  } else {
    for (std::size_t i = from; i < kRecordWidth; ++i) record[i] = ' ';
  }
}

// Takes bytes from `bytes` into `record`, which holds `stored`, until
// something in Stop ends it. This is the bulk of loading a large
// configuration, so plain bytes go eight at a time.
Taken TakeBytes(std::span<const std::uint8_t> bytes, char* record, std::size_t stored) {
  const std::uint8_t* const data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  for (;;) {
    // Whole words while the buffer and the record both have room for one,
    // up to the first byte below 27.
    const std::size_t reach = std::min(size - i, kRecordWidth - stored);
    std::size_t run = 0;
    for (; reach - run >= sizeof(std::uint64_t); run += sizeof(std::uint64_t)) {
      std::uint64_t word;
      std::memcpy(&word, data + i + run, sizeof word);
      std::memcpy(record + stored + run, &word, sizeof word);
      if (const std::uint64_t flags = FirstLowByte(word); flags != 0) {
        run += static_cast<std::size_t>(std::countr_zero(flags)) / 8;
        break;
      }
    }
    i += run;
    stored += run;

    // Then one byte.
    if (stored == kRecordWidth) return {Stop::kRecordFull, i, stored};
    if (i == size) return {Stop::kBufferEnd, i, stored};
    const std::uint8_t byte = data[i++];
    if (byte >= kFirstUnspecialByte) {
      record[stored++] = static_cast<char>(byte);
      continue;
    }
    // Tabs are the commonest of these bytes: tested on their own first,
    // which predicts better than one jump table for all of them.
    if (byte == kTab) [[likely]] {
      // Up to the next tab stop: 1 to 8 spaces, stored as 8 where they fit.
      PutSpaces(record, stored);
      stored = (stored / kTabWidth + 1) * kTabWidth;
      if (stored == kRecordWidth) return {Stop::kLineEnd, i, stored};
      continue;
    }
    switch (byte) {
      case kCarriageReturn:
        // The LF of a CR LF would only be skipped by the next read: skipped
        // here where it is at hand, that read starts on the next line.
        if (i < size && data[i] == kLineFeed) ++i;
        return {Stop::kLineEnd, i, stored};
      case kLineFeed:
        break;
      case kCtrlZ:
        return {Stop::kFileEnd, i, stored};
      case kEscapeByte:
        // The next byte is stored whatever it is.
        if (i == size) return {Stop::kEscapeCut, i, stored};
        record[stored++] = static_cast<char>(data[i++]);
        break;
      default:
        record[stored++] = static_cast<char>(byte);
        break;
    }
  }
}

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
  record_.Clear();
  char* const record = record_.data();
  std::size_t stored = 0;
  bool line_ended = false;  // by CR or a full record: another line may follow
  bool failed = false;
  bool escape_cut = false;
  for (;;) {
    const int next = input_.Peek();
    if (next == InputFile::kError) {
      Fail(input_.error());
      failed = true;
      break;
    }
    if (next == InputFile::kEnd) {
      if (escape_cut) {
        Fail(EILSEQ);
        failed = true;
      }
      break;
    }
    if (escape_cut) {
      record[stored++] = static_cast<char>(next);
      input_.Skip();
      escape_cut = false;
      continue;
    }
    if (stored == kRecordWidth) {
      // A full record ends the line; the rest of a longer line is the next.
      line_ended = true;
      if (next == kCarriageReturn) input_.Skip();
      break;
    }
    const Taken taken = TakeBytes(input_.Buffered(), record, stored);
    input_.Skip(taken.bytes);
    stored = taken.stored;
    if (taken.stop == Stop::kLineEnd) {
      line_ended = true;
      break;
    }
    if (taken.stop == Stop::kFileEnd) break;
    escape_cut = taken.stop == Stop::kEscapeCut;
  }
  // Every store went at most 8 bytes past the end of what it stored, and
  // the record was all spaces to begin with.
  PutSpaces(record, stored);
  if (!failed) status_ = line_ended ? FileStatus::Success() : FileStatus::EndOfFile();
  if (!line_ended) ended_ = true;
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
