#include "script/text_line_file.hh"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Room after the 80 characters for the wide stores of TakePlainAndTabs.
constexpr std::size_t kRecordSlack = kRecordWidth;

#ifdef __SSE2__
struct Progress {
  std::size_t bytes;
  std::size_t stored;
  bool record_full;  // by plain bytes: a CR right after belongs to it
};

// Bytes as bits, byte n of a run of 128 as bit n % 64 of half n / 64.
struct Bits {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  std::size_t First() const {  // 128 for none
    const auto first = static_cast<std::size_t>(std::countr_zero(low));
    return low != 0 ? first : first + static_cast<std::size_t>(std::countr_zero(high));
  }
  void DropFirst() {
    if (low == 0) high &= high - 1;
    low &= low - 1;
  }
};

// Plain bytes and tabs from the start of a record, the bulk of a
// configuration, for that record at most. The tabs and the other bytes below 27 among the next 80 are found
// at once, as bits; then each run up to a tab is copied by whole 16-byte
// stores that reach the record's end (later runs overwrite the spare
// bytes), so the steps from one tab to the next have no branch that
// depends on the text. LFs, which are skipped, break runs as tabs do; so
// that files with LF-only lines stay on this path. Stops before any other
// byte below 27, or after 80 bytes, which is the whole record unless LFs
// took some of them. Needs
// 2 * kRecordWidth bytes in `data`, and kRecordSlack spare bytes in
// `record`.
Progress TakePlainAndTabs(const std::uint8_t* data, char* record) {
  constexpr std::size_t kStep = sizeof(__m128i);
  static_assert(kRecordWidth % kStep == 0 && kRecordSlack >= kRecordWidth);
  const __m128i highest_special = _mm_set1_epi8(kFirstUnspecialByte - 1);
  const __m128i tab = _mm_set1_epi8(kTab);
  const __m128i line_feed = _mm_set1_epi8(kLineFeed);
  // Tabs and LFs; every other byte of a run gives one character.
  Bits tabs;
  Bits others;
  for (std::size_t step = 0; step < kRecordWidth / kStep; ++step) {
    const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + step * kStep));
    const __m128i special = _mm_cmpeq_epi8(_mm_min_epu8(word, highest_special), word);
    const __m128i is_tab =
        _mm_or_si128(_mm_cmpeq_epi8(word, tab), _mm_cmpeq_epi8(word, line_feed));
    const auto tab_bits = static_cast<std::uint64_t>(_mm_movemask_epi8(is_tab));
    const auto other_bits =
        static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_andnot_si128(is_tab, special)));
    std::uint64_t& tab_half = step * kStep < 64 ? tabs.low : tabs.high;
    std::uint64_t& other_half = step * kStep < 64 ? others.low : others.high;
    tab_half |= tab_bits << step * kStep % 64;
    other_half |= other_bits << step * kStep % 64;
  }
  // Byte 80 ends the last run: no record takes more without LFs.
  const std::size_t stop = std::min(others.First(), kRecordWidth);
  std::size_t from = 0;  // where the current run starts
  std::size_t stored = 0;
  for (;;) {
    const std::size_t next = std::min(tabs.First(), stop);
    for (std::size_t done = 0; done < kRecordWidth; done += kStep) {
      std::memcpy(record + stored + done, data + from + done, kStep);
    }
    const std::size_t run = next - from;
    if (stored + run >= kRecordWidth) {
      return {from + kRecordWidth - stored, kRecordWidth, true};
    }
    stored += run;
    if (next == stop) return {next, stored, false};
    // A tab goes up to the next tab stop, as 8 spaces of which the next
    // run overwrites the spare ones; an LF stores nothing, and the next run
    // overwrites its spaces. Chosen without a branch.
    std::memcpy(record + stored, kSpaces.data(), kTabWidth);
    const std::size_t tab_fill = kTabWidth - stored % kTabWidth;
    stored += data[next] == kTab ? tab_fill : 0;
    if (stored == kRecordWidth) return {next + 1, stored, false};
    from = next + 1;
    tabs.DropFirst();
  }
}
#endif

// Takes bytes from `bytes` into `record`, which holds `stored`, until
// something in Stop ends it: what TakePlainAndTabs leaves, at the ends of
// the buffer and around the rarer bytes below 27. Plain bytes go eight at
// a time.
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
  // Every character before `stored` is written before it moves on.
  char record[kRecordWidth + kRecordSlack];
  std::size_t stored = 0;
#ifdef __SSE2__
  // Most records are plain bytes and tabs in the middle of the buffer, up
  // to a full record or a CR: done here, with the bytes after them at hand.
  if (const std::span<const std::uint8_t> bytes = input_.Unread();
      bytes.size() >= 2 * kRecordWidth) {
    const Progress fast = TakePlainAndTabs(bytes.data(), record);
    std::size_t taken = fast.bytes;
    bool done = fast.stored == kRecordWidth;
    if (fast.record_full) {
      if (bytes[taken] == kCarriageReturn) ++taken;
    } else if (!done && bytes[taken] == kCarriageReturn) {
      ++taken;
      if (bytes[taken] == kLineFeed) ++taken;
      done = true;
    }
    if (done) {
      input_.Skip(taken);
      // Most records are full: the spaces only for the rest.
      if (fast.stored < kRecordWidth) {
        std::memcpy(record + fast.stored, kSpaces.data(), kRecordWidth);
      }
      std::memcpy(record_.data(), record, kRecordWidth);
      status_ = FileStatus::Success();
      return;
    }
    input_.Skip(fast.bytes);
    stored = fast.stored;
  }
#endif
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
  std::memcpy(record + stored, kSpaces.data(), kRecordWidth);
  std::memcpy(record_.data(), record, kRecordWidth);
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
