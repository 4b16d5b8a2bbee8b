/*
 * Checks how lines of a file become 80-column records and how records become lines again, on real
 * files in temporary folders. The read tests compare records and two-character statuses with
 * tables, with a small byte-at-a-time model of the rules, and with the same text moved across the
 * ends of the read buffer. The write tests look at the bytes on disk before and after Close, since
 * output takes the place of the old file only there. Statuses beginning with 0 mean a record was
 * read or a call succeeded, 1 the end of the file and 9 a failure.
 */
#include "script/text_line_file.hh"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/file_io.hh"
#include "support/identity.hh"
#include "platform/host/host_file_system.hh"
#include "support/temp_dir.hh"

namespace vortelin {
namespace {

using testing::TempDir;
using namespace std::string_literals;

// A line file in `dir`'s folder, with `name` opened for reading or writing.
enum class Open { kInput, kOutput };
// The order of the members matters: `file` is built from `files`, so `files` must be declared
// first, and it is then also destroyed last. The constructor does not check the open; callers look
// at the status themselves.
struct OpenedLineFile {
  OpenedLineFile(const TempDir& dir, std::string_view name, Open open)
      : files(dir.directory()), file(files) {
    file.name().Assign(name);
    open == Open::kInput ? file.OpenInput() : file.OpenOutput();
  }
  HostFileSystem files;
  TextLineFile file;
};

struct ReadResult {
  std::string record;  // trailing spaces trimmed; the record is always 80 wide
  std::string status;
  bool operator==(const ReadResult&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ReadResult& r) {
  return out << "{\"" << r.record << "\", " << r.status << "}";
}

// Reads a file made of `bytes` until end of file (and once more after it).
std::vector<ReadResult> ReadAll(std::string_view bytes, int max_reads = 100) {
  TempDir dir;
  dir.Write("IN.TXT", bytes);
  OpenedLineFile opened(dir, "IN.TXT", Open::kInput);
  TextLineFile& file = opened.file;
  EXPECT_EQ(file.status().Code(), "00");
  std::vector<ReadResult> results;
  // Only a status beginning with 1 ends the loop. A failure is recorded and reading goes on, which
  // is how the case with a 0 as last byte gets both its failure and the end after it. `max_reads`
  // stops a reader that never reports the end.
  for (int guard = 0; guard < max_reads; ++guard) {
    file.ReadNextLine();
    results.push_back({std::string(file.record().Trimmed()), std::string(file.status().Code())});
    if (file.status().First() == '1') break;
  }
  file.ReadNextLine();
  EXPECT_EQ(file.status().Code(), "10") << "reads after the end keep reporting end of file";
  EXPECT_EQ(file.record().Trimmed(), results.back().record) << "and keep the record";
  file.Close();
  return results;
}

// The failure status keeps its reason byte to itself.
std::vector<ReadResult> Normalised(std::vector<ReadResult> results) {
  for (auto& r : results) {
    // The second character is replaced, so the tables can expect a failure without naming its
    // reason.
    if (r.status[0] == '9') r.status = "9?";
  }
  return results;
}

TEST(TextLineFileRead, LineRules) {
  // A tab after these 72 characters moves to column 80 and completes the record at once, so the
  // line end behind it is left over and makes an empty record. After 80 plain characters, the line
  // end is taken together with the record.
  const std::string a72(72, 'a');
  const std::string b80(80, 'b');
  // 4 + 76 characters make exactly 80, so the split falls right before COMM.
  const std::string u100 = "UPLO" + std::string(76, 'x') + "COMM tail";
  const struct {
    const char* name;
    std::string bytes;
    std::vector<ReadResult> expected;
  } cases[] = {
      {"CR LF lines", "AB\r\nCD\r\n", {{"AB", "00"}, {"CD", "00"}, {"", "10"}}},
      {"LF lines", "AB\nCD\n", {{"AB", "00"}, {"CD", "00"}, {"", "10"}}},
      {"lone CR lines", "AB\rCD\r", {{"AB", "00"}, {"CD", "00"}, {"", "10"}}},
      {"LF CR: a line end, then an empty line", "A\n\rB\n\r",
       {{"A", "00"}, {"", "00"}, {"B", "00"}, {"", "00"}, {"", "10"}}},
      {"mixed line ends", "A\r\nB\nC\rD\r\n", {{"A", "00"}, {"B", "00"}, {"C", "00"}, {"D", "00"}, {"", "10"}}},
      {"empty lines", "\r\n\n\rX\r\n", {{"", "00"}, {"", "00"}, {"", "00"}, {"X", "00"}, {"", "10"}}},
      {"last line without a line end", "A\r\nB", {{"A", "00"}, {"B", "00"}, {"", "10"}}},
      {"only line without a line end", "B", {{"B", "00"}, {"", "10"}}},
      {"empty file", "", {{"", "10"}}},
      {"Ctrl-Z in the middle of a line", "AB\r\nCD\x1a" "EF\r\n", {{"AB", "00"}, {"CD", "00"}, {"", "10"}}},
      {"Ctrl-Z after the last line end", "AB\r\n\x1a", {{"AB", "00"}, {"", "10"}}},
      {"0 byte escapes the next", "A\0\rB\0\x1a\0\n\r\n"s, {{"A\rB\x1a\n", "00"}, {"", "10"}}},
      {"0 byte escapes 0", "\0\0X\r"s, {{"\0X"s, "00"}, {"", "10"}}},
      {"0 as last byte fails", "OK\r\nA\0"s, {{"OK", "00"}, {"A", "9?"}, {"A", "10"}}},
      {"80 characters then CR LF", b80 + "\r\n", {{b80, "00"}, {"", "10"}}},
      {"80 characters then LF", b80 + "\nX\n", {{b80, "00"}, {"X", "00"}, {"", "10"}}},
      {"80 characters then end", b80, {{b80, "00"}, {"", "10"}}},
      {"80 characters then Ctrl-Z", b80 + "\x1a", {{b80, "00"}, {"", "10"}}},
      {"longer line split", u100 + "\r\n", {{u100.substr(0, 80), "00"}, {"COMM tail", "00"}, {"", "10"}}},
      {"other bytes unchanged", "\x01\x7f\x80\xff\x1b\r", {{"\x01\x7f\x80\xff\x1b", "00"}, {"", "10"}}},
      {"tab in 73 to 80 fills the record, CR LF left over", a72 + "\t\r\n",
       {{a72, "00"}, {"", "00"}, {"", "10"}}},
      {"tab in 73 to 80 fills the record, LF left over", a72 + "\t\n",
       {{a72, "00"}, {"", "00"}, {"", "10"}}},
      {"tab that fills the record at the end", a72 + "\t", {{a72, "00"}, {"", "10"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Normalised(ReadAll(c.bytes)), c.expected) << c.name;
  }
}

// Where each record begins: the line, and 81, 161 ... for the rest of a
// longer line; a tab counts as the columns it fills.
TEST(TextLineFileRead, PlacesOfRecords) {
  const std::string long_line = "\t" + std::string(150, 'x');  // 158 columns
  const struct {
    const char* name;
    std::string bytes;
    std::vector<TextPlace> places;  // of each record read before end of file
    TextPlace ctrl_z;
    bool bytes_after_ctrl_z;
  } cases[] = {
      {"every line end", "A\r\nB\nC\rD\n\rE", {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, {}, false},
      {"longer line", long_line + "\r\nZ\r\n", {{1, 1}, {1, 81}, {2, 1}}, {}, false},
      {"tab that fills the record", std::string(72, 'a') + "\t\r\nZ", {{1, 1}, {1, 81}, {2, 1}}, {}, false},
      {"Ctrl-Z with bytes after it", "A\r\n\tBC\x1a" "D", {{1, 1}, {2, 1}}, {2, 11}, true},
      {"Ctrl-Z as the last byte", "A\r\n\x1a", {{1, 1}}, {2, 1}, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("IN.TXT", c.bytes);
    OpenedLineFile opened(dir, "IN.TXT", Open::kInput);
    TextLineFile& file = opened.file;
    std::vector<TextPlace> places;
    // The place is noted only after a successful read, so the read that meets the end adds none.
    for (file.ReadNextLine(); file.status().First() == '0'; file.ReadNextLine()) {
      places.push_back(file.place());
    }
    EXPECT_EQ(places, c.places) << c.name;
    EXPECT_EQ(file.ctrl_z_place(), c.ctrl_z) << c.name;
    EXPECT_EQ(file.bytes_after_ctrl_z(), c.bytes_after_ctrl_z) << c.name;
  }
}

// The file is read a buffer at a time, the lines taken from it in runs:
// every rule holds where a buffer's end cuts a line, a CR LF, a tab, a full
// record or a 0 byte from the byte it escapes.
TEST(TextLineFileRead, RulesHoldWhereTheReadBufferEnds) {
  const std::string lines = "AB\r\nC\tD\r\n" + std::string(80, 'x') + "\r\n" + "E\0\rF\r\n"s + "G\nH\r" +
                            "I\n\rJ\n" + std::string(80, 'w') + "\n" + std::string(75, 'y') + "\t\r\n" +
                            std::string(79, 'z') + "\0\t\r\n"s + "\x01\x1b\x1a";
  // The same text read from the start of a file gives the expected records; only its position in
  // the buffer differs below.
  const std::vector<ReadResult> expected = ReadAll(lines);
  // The end of the first buffer, and of the second, after a refill.
  constexpr std::size_t kBufferEnds[] = {kInputBufferSize, 2 * kInputBufferSize};
  for (const std::size_t buffer_end : kBufferEnds) {
    for (std::size_t cut = 0; cut <= lines.size(); ++cut) {
      // Lines of 80 bytes, then two shorter ones, so that `cut` bytes of
      // `lines` come before the buffer end.
      const std::size_t prefix = buffer_end - cut;
      // One line fewer than would fit is used, which leaves 80 to 159 bytes for the two shorter
      // lines. With a prefix of 1000 there are 11 full lines (880 bytes) and a rest of 120, split
      // into two lines of 58 characters and CR LF. The buffer must be well over the length of
      // `lines`, or these unsigned subtractions wrap.
      const std::size_t full_lines = prefix / 80 - 1;
      const std::size_t rest = prefix - full_lines * 80;  // 80 to 159
      const std::string last(rest - rest / 2 - 2, 'r');
      std::string bytes;
      for (std::size_t i = 0; i < full_lines; ++i) bytes += std::string(78, 'p') + "\r\n";
      bytes += std::string(rest / 2 - 2, 'q') + "\r\n" + last + "\r\n" + lines;

      TempDir dir;
      dir.Write("BIG.CFG", bytes);
      OpenedLineFile opened(dir, "BIG.CFG", Open::kInput);
      TextLineFile& file = opened.file;
      for (std::size_t i = 0; i < full_lines + 2; ++i) file.ReadNextLine();
      ASSERT_EQ(file.status().Code(), "00");
      // Confirms that the padding was read as exactly the planned number of records, so the next
      // read starts at `lines`.
      ASSERT_EQ(file.record().Trimmed(), last);
      std::vector<ReadResult> results;
      do {
        file.ReadNextLine();
        results.push_back({std::string(file.record().Trimmed()), std::string(file.status().Code())});
      } while (file.status().First() != '1' && results.size() <= expected.size());
      ASSERT_EQ(results, expected) << "buffer end " << buffer_end << ", cut after " << cut << " bytes";
    }
  }
}

// The line rules, a byte at a time, with the results of ReadAll.
std::vector<ReadResult> ReadByTheRules(std::string_view bytes) {
  // A model that shares no code with TextLineFile. Each turn of the outer loop makes one record,
  // and `i` carries the position from one record to the next.
  std::vector<ReadResult> results;
  std::size_t i = 0;
  const auto line_end_at = [&](std::size_t at) -> std::size_t {  // its length, or 0
    if (at < bytes.size() && bytes[at] == '\n') return 1;
    // CR LF counts as one line end of two bytes, but LF CR as two ends, because an LF is complete
    // by itself.
    if (at < bytes.size() && bytes[at] == '\r') return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
    return 0;
  };
  for (;;) {
    std::string record;
    // This status stands if the bytes run out before anything below completes the record.
    std::string status = "10";
    bool more = false;  // another record may follow
    // Tells a last line without a line end, which is still a record, from having nothing left to
    // read.
    bool taken = false;
    while (i < bytes.size()) {
      // Tested before the full record: 80 characters and CR LF must give one record, not a second,
      // empty one.
      if (const std::size_t end = line_end_at(i)) {
        i += end;
        status = "00";
        more = true;
        break;
      }
      if (record.size() == 80) {
        status = "00";
        more = true;
        break;
      }
      const char c = bytes[i++];
      taken = true;
      if (c == '\x1a') {
        // Ctrl-Z itself is no content, so it leaves a record only if something stood before it on
        // the line. Moving `i` to the end drops whatever follows.
        taken = !record.empty();
        i = bytes.size();
        break;
      }
      if (c == '\t') {
        // Goes to the next multiple of 8: size 4 becomes 8, 8 becomes 16 and 72 becomes 80. The
        // size is below 80 here, so a tab never goes past the record.
        record.resize(record.size() / 8 * 8 + 8, ' ');
        if (record.size() == 80) {
          status = "00";
          more = true;
          break;
        }
        continue;
      }
      if (c == '\0') {
        if (i == bytes.size()) {
          status = "9?";
          break;
        }
        // The escaped byte is added without a look at its value, so a CR, LF, tab, Ctrl-Z or 0
        // becomes plain content and takes one column.
        record.push_back(bytes[i++]);
        continue;
      }
      record.push_back(c);
    }
    if (status == "10" && taken) {
      // A last line without a line end, then the end.
      record.erase(record.find_last_not_of(' ') + 1);
      results.push_back({record, "00"});
      results.push_back({"", "10"});
      return results;
    }
    record.erase(record.find_last_not_of(' ') + 1);
    results.push_back({record, status});
    // The read after a failure reports the end and still shows the record as far as it got.
    if (status == "9?") results.push_back({record, "10"});
    if (!more) return results;
  }
}

// Runs of plain bytes are taken at once wherever they stand in the
// buffer: random files of lines of those, with every byte the rules single
// out and every kind of line end.
TEST(TextLineFileRead, FollowsTheRulesInLargeFiles) {
  // The fixed seed and plain remainders, instead of library distributions, give the same files on
  // every platform, so a failing file number can be run again.
  std::mt19937 random(11);
  const auto one_in = [&](unsigned n) { return random() % n == 0; };
  constexpr std::string_view kLineEnds[] = {"\r\n", "\n", "\r", "\n\r"};
  for (int file = 0; file < 24; ++file) {
    std::string bytes;
    while (bytes.size() < 150'000) {
      // Lines of 3000 bytes run over many records; the others are from 0 to 399 bytes long.
      const std::size_t length = one_in(30) ? 3000 : random() % 400;
      for (std::size_t i = 0; i < length; ++i) {
        if (one_in(6)) {
          bytes.push_back(one_in(4) ? '\t' : ' ');
        } else if (one_in(200)) {
          // Ctrl-Z is not among these six, as it would end the file at that point and leave the
          // rest untested. It is added after the last line instead.
          bytes.push_back("\n\r\0\x01\x1b\xff"[random() % 6]);
        } else {
          bytes.push_back(static_cast<char>('a' + random() % 26));
        }
      }
      // Mostly one kind of line end per file, as editors write them.
      bytes += kLineEnds[one_in(10) ? random() % 4 : static_cast<std::size_t>(file % 4)];
    }
    // Of each six files, one ends with Ctrl-Z and ignored bytes, one with a 0 that has nothing to
    // escape, and one in a line without a line end.
    if (file % 6 == 5) bytes += std::string(random() % 200, 'e') + "\x1a" + "ignored";
    if (file % 6 == 1) bytes.push_back('\0');
    if (file % 6 == 3) bytes += std::string(random() % 200, 'l');  // no line end
    const std::vector<ReadResult> expected = ReadByTheRules(bytes);
    // The default limit of 100 reads would stop long before the end of files this large.
    ASSERT_EQ(Normalised(ReadAll(bytes, 1'000'000)), expected) << "file " << file;
  }
}

TEST(TextLineFileRead, TabsReachTheNextTabStop) {
  const auto column_of_x = [](std::string_view bytes) {
    TempDir dir;
    dir.Write("T", bytes);
    OpenedLineFile opened(dir, "T", Open::kInput);
    TextLineFile& file = opened.file;
    file.ReadNextLine();
    // Turns the index into a column counted from 1. A missing X gives npos + 1, which is 0 and
    // matches no expected column.
    return file.record().View().find('X') + 1;
  };
  // SPEC ends at column 4, three tabs lead to 8, 16 and 24, and four spaces to 28, so X is in
  // column 29. In the last case the text already fills 8 columns, and the tab goes on to 16.
  EXPECT_EQ(column_of_x("SPEC\t\t\t    X\r\n"), 29u);
  EXPECT_EQ(column_of_x("SPEC\t\t\t\tX\r\n"), 33u);
  EXPECT_EQ(column_of_x("\tX\r\n"), 9u);
  EXPECT_EQ(column_of_x("1234567\tX\r\n"), 9u);
  EXPECT_EQ(column_of_x("12345678\tX\r\n"), 17u);
}

TEST(TextLineFileRead, FailuresLeaveTheirStatus) {
  TempDir dir;
  OpenedLineFile opened(dir, "ABSENT.CFG", Open::kInput);
  TextLineFile& file = opened.file;
  EXPECT_EQ(file.status().First(), '9');
  file.ReadNextLine();
  EXPECT_EQ(file.status().First(), '9') << "reading a file that is not open";

  std::filesystem::create_directory(dir.path() / "DIR.CFG");
  file.name().Assign("DIR.CFG");
  file.OpenInput();
  EXPECT_EQ(file.status().First(), '9') << "a folder is not opened as a file";

  file.name().Assign("");
  file.OpenInput();
  EXPECT_EQ(file.status().First(), '9') << "an empty name";
}

TEST(TextLineFileRead, NameEndsAtTheFirstSpaceOrZeroByte) {
  TempDir dir;
  dir.Write("A.CFG", "X\r");
  HostFileSystem files(dir.directory());
  TextLineFile file(files);
  for (const std::string& name : {"A.CFG   junk"s, "A.CFG\0junk"s}) {
    file.name().Assign(name);
    file.OpenInput();
    EXPECT_EQ(file.status().Code(), "00");
    file.Close();
  }
}

// Returns the bytes on disk, which may be read only after Close: until then the new content is not
// in place.
std::string WriteRecords(const std::vector<std::string>& records) {
  TempDir dir;
  OpenedLineFile opened(dir, "OUT.BAT", Open::kOutput);
  TextLineFile& file = opened.file;
  for (const auto& text : records) {
    file.record().Assign(text);
    file.WriteLine();
    EXPECT_EQ(file.status().Code(), "00");
  }
  file.Close();
  EXPECT_EQ(file.status().Code(), "00");
  return dir.Read("OUT.BAT");
}

// Trailing spaces are dropped, while leading and inner ones stay. In these cases 0, 0x01, tab, CR
// and 0x1A get a 0 byte before them, and 0x1B is written as it is.
TEST(TextLineFileWrite, WriteRule) {
  const struct {
    std::string record;
    std::string bytes;
  } cases[] = {
      {"ECHO OFF", "ECHO OFF\r\n"},
      {"", "\r\n"},
      {"  a  b   ", "  a  b\r\n"},
      {"A\x01" "B", "A\0\x01" "B\r\n"s},
      {"\x1a\x1b\r\t", "\0\x1a\x1b\0\r\0\t\r\n"s},
      {"\0"s, "\0\0\r\n"s},
      {std::string(80, 'z'), std::string(80, 'z') + "\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteRecords({c.record}), c.bytes);
  }
}

TEST(TextLineFile, WrittenRecordsReadBackUnchanged) {
  std::mt19937 random(7);
  const std::string alphabet = "AZ az09 \t\r\n\x1a"s + '\0' + "\x01\x1b\x7f\xff";
  std::vector<std::string> records;
  for (int i = 0; i < 200; ++i) {
    // Lengths run from 0 to 80, the full width. With escapes a written line can be longer than 80
    // bytes and must still come back as one record.
    std::string r(random() % 81, ' ');
    for (auto& c : r) c = alphabet[random() % alphabet.size()];
    records.push_back(r);
  }
  const std::string bytes = WriteRecords(records);
  TempDir dir;
  dir.Write("BACK", bytes);
  OpenedLineFile opened(dir, "BACK", Open::kInput);
  TextLineFile& file = opened.file;
  for (const auto& r : records) {
    file.ReadNextLine();
    ASSERT_EQ(file.status().Code(), "00");
    // Both sides are whole records, so trailing spaces that were dropped in writing come back as
    // padding and compare equal.
    ASSERT_EQ(file.record(), LineRecord(r));
  }
  file.ReadNextLine();
  EXPECT_EQ(file.status().Code(), "10");
}

TEST(TextLineFileWrite, ReplacesWholeOnCloseOnly) {
  TempDir dir;
  // Far longer than the five bytes written below, so that any rest of the old content would show.
  dir.Write("OUT.BAT", std::string(500, 'o'));
  OpenedLineFile opened(dir, "OUT.BAT", Open::kOutput);
  TextLineFile& file = opened.file;
  file.record().Assign("NEW");
  file.WriteLine();
  EXPECT_EQ(dir.Read("OUT.BAT"), std::string(500, 'o')) << "nothing replaced before the close";
  file.Close();
  EXPECT_EQ(dir.Read("OUT.BAT"), "NEW\r\n") << "no trace of the longer old file";
  EXPECT_EQ(dir.Listing(), "OUT.BAT") << "no temporary file left";

  file.WriteLine();
  EXPECT_EQ(file.status().First(), '9') << "writing a closed file";
  file.Close();
  EXPECT_EQ(file.status().First(), '9') << "closing a closed file";
}

TEST(TextLineFileWrite, UnfinishedOutputIsDropped) {
  TempDir dir;
  dir.Write("OUT.BAT", "OLD\r\n");
  {
    // Leaving this scope without Close destroys the file object, and that must drop the output.
    OpenedLineFile opened(dir, "OUT.BAT", Open::kOutput);
    TextLineFile& file = opened.file;
    file.record().Assign("HALF");
    file.WriteLine();
  }
  EXPECT_EQ(dir.Read("OUT.BAT"), "OLD\r\n");
  EXPECT_EQ(dir.Listing(), "OUT.BAT");
}

TEST(TextLineFileWrite, ReplacesALinkInsteadOfFollowingIt) {
  TempDir dir;
  dir.Write("ELSEWHERE", "keep");
  std::error_code error;
  std::filesystem::create_symlink(dir.path() / "ELSEWHERE", dir.path() / "OUT.BAT", error);
  // Windows makes them only with a privilege, Wine not at all.
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  OpenedLineFile opened(dir, "OUT.BAT", Open::kOutput);
  TextLineFile& file = opened.file;
  // Closing with no line written still replaces the name, here with an empty regular file where
  // the link was.
  file.Close();
  EXPECT_EQ(file.status().Code(), "00");
  EXPECT_EQ(dir.Read("ELSEWHERE"), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "OUT.BAT"));
  EXPECT_EQ(dir.Read("OUT.BAT"), "");
}

#ifndef _WIN32
// A folder that takes no new file, with a file in it that the user may
// write: it is written over in place, and only at the close, so that
// output that is never closed (an interrupt) leaves the old file whole.
TEST(TextLineFileWrite, InPlaceOnlyAtTheCloseWhereTheFolderTakesNoNewFile) {
  const std::optional<testing::Identity> user = testing::UnprivilegedIdentity();
  if (!user) GTEST_SKIP() << "running as root, and there is no user nobody to run as";
  TempDir dir;
  const std::string old = "OLD\r\n" + std::string(500, 'o');
  dir.Write("OUT.BAT", old);
  testing::GiveTo(dir.path() / "OUT.BAT", *user);
  testing::GiveTo(dir.path(), *user);
  // Without write permission on the folder, no file can be created or renamed in it. This comes
  // after the file was written and both were handed over. Root is not held back by these bits,
  // hence the other user.
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0555));
  struct stat before {};
  ::stat((dir.path() / "OUT.BAT").c_str(), &before);

  // What differs from that in the child is its exit status.
  const int status = testing::RunAs(*user, [&] {
    {
      // First run: one record is written but the file is never closed, and the old content must
      // survive both the write and the destructor.
      OpenedLineFile opened(dir, "OUT.BAT", Open::kOutput);
      TextLineFile& file = opened.file;
      if (file.status().Code() != "00") return 1;
      file.record().Assign("HALF");
      file.WriteLine();
      if (dir.Read("OUT.BAT") != old) return 2;
    }
    if (dir.Read("OUT.BAT") != old) return 3;
    // Second run: the same steps with a Close, which puts 5 bytes over the old 505 and must leave
    // nothing behind them.
    OpenedLineFile opened(dir, "OUT.BAT", Open::kOutput);
    TextLineFile& file = opened.file;
    file.record().Assign("NEW");
    file.WriteLine();
    file.Close();
    return file.status().Code() == "00" ? 0 : 4;
  });
  EXPECT_EQ(status, 0) << "1: not opened, 2: written before the close, 3: dropped output "
                          "written, 4: the close failed";
  EXPECT_EQ(dir.Read("OUT.BAT"), "NEW\r\n") << "no trace of the longer old file";
  struct stat after {};
  ::stat((dir.path() / "OUT.BAT").c_str(), &after);
  // A replacement put in place by a rename would have its own inode, so an equal number shows that
  // the old file was written over.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
  EXPECT_EQ(dir.Listing(), "OUT.BAT");
}
#endif

}  // namespace
}  // namespace vortelin
