/*
 * Runs the configuration checker in process on files in a temporary directory and compares its
 * exit status, output and warnings with the exact text expected. Replaced derives a configuration
 * from the standard one, Check hands the directory and arguments to RunCheckTool and gathers the
 * results in an Outcome, and Warning builds the message to compare. One test also runs the menu on
 * the same configuration and holds its batch file against the tool's script. Expected positions
 * rest on the order of the standard file's eight lines.
 */
#include "check/check_tool.hh"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/config_lines.hh"
#include "support/scripted.hh"
#include "support/temp_dir.hh"

namespace vortelin {
namespace {

using testing::ConfigLine;
using testing::TempDir;
using namespace std::string_literals;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// File names in `args` are looked up in `dir`; without one the tool looks for VORTELIN.CFG there.
// The fixed version text is what the --version test expects back.
Outcome Check(const TempDir& dir, std::vector<std::string> args = {}) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunCheckTool(args, out, err, dir.directory(), "9.9.9");
  return {status, out.str(), err.str()};
}

// The standard configuration with the line of `keyword` replaced by
// `lines` (or, for an empty keyword, `lines` added at the end).
std::string Replaced(std::string_view keyword, const std::string& lines) {
  std::string config = testing::StandardConfig();
  if (keyword.empty()) return config + lines;
  // `keyword` must begin a line of the standard configuration. Searching for it behind a CR LF
  // avoids a match inside a line, and the 2 skips that CR LF; the first line has none before it,
  // hence the separate test.
  const std::size_t at = config.starts_with(keyword) ? 0 : config.find("\r\n" + std::string(keyword)) + 2;
  // The old line goes together with its CR LF, so `lines` has to bring its own. Empty `lines`
  // remove the line.
  return config.replace(at, config.find("\r\n", at) + 2 - at, lines);
}

// An empty `place` is the file as a whole.
std::string Warning(std::string_view place, std::string_view message) {
  // The conditional yields a std::string on either branch, which lets the literal before it be
  // joined with +. An empty place drops its colon too.
  return "VORTELIN.CFG" + (place.empty() ? "" : ":" + std::string(place)) + ": warning: " +
         std::string(message) + "\n";
}

// Behind a four-letter keyword these fill columns 5 to 28, so the next byte stands in column 29,
// where a value starts.
const std::string kSpaces24(24, ' ');

// One fault at a time, each in the file that shows it, and what the tool
// says about it.
TEST(CheckTool, WarnsAboutWhatIsNotReadAsMeant) {
  // Columns count from 1 and tabs stop at 9, 17, 25 and 33, so SPEC and four tabs put the value in
  // column 33, and reading from 29 takes in four spaces. COMM and 22 spaces put "C" in column 27:
  // the value read from 29 is "\NIXAR", whose first two characters make the drive line "\N" and
  // whose fourth onwards make the directory "XAR".
  const struct {
    const char* name;
    // A 0 byte and the byte after it take one column together: in the control byte case "li" fills
    // 29 and 30, 0x01 is 31, "st" 32 and 33, the 0 byte with its tab 34, and 0x1B 35. The s suffix
    // keeps the text behind a 0 byte, which would otherwise end the string.
    std::string file;
    // The whole error stream in printed order, so one warning too many also fails. A single fault
    // can cause several: Ctrl-Z in column 29 of the LIST line blanks LIST and hides SPEC after it.
    // A cut value is reported at the first column dropped: EDIT is 8 wide, keeps 29 to 36 and is
    // reported at 37.
    std::string warnings;
  } cases[] = {
      {"value from column 27", Replaced("COMM", "COMM" + std::string(22, ' ') + "C:\\NIXAR\r\n"),
       Warning("1:27", "text from column 27 runs into column 29, where the COMM value must start: "
                       "vortelin reads the value as \"\\NIXAR\"") +
           Warning("1:29", "the COMM value \"\\NIXAR\" is not a drive, a colon, a backslash and a "
                           "directory, as C:\\NIXAR is: every script ends with the drive line "
                           "\"\\N\" and \"CD\\XAR\"")},
      {"description running into the value", Replaced("ZMOD", "ZMOD transfer-program:::::::gsz\r\n"),
       Warning("3:6", "text from column 6 runs into column 29, where the ZMOD value must start: "
                      "vortelin reads the value as \"gsz\"")},
      {"four tabs: the value in column 33", Replaced("SPEC", "SPEC\t\t\t\tsp\r\n"),
       Warning("8:33", "the SPEC value starts in column 33, but it must start in column 29: "
                       "vortelin reads it as \"    sp\"")},
      {"value beyond column 55", Replaced("EDIT", "EDIT" + std::string(60, ' ') + "q\r\n"),
       Warning("6:65", "the EDIT value starts in column 65, but it must start in column 29: "
                       "vortelin reads it as blank")},
      {"blank value", Replaced("LIST", "LIST list browser\r\n"),
       Warning("7:29", "the LIST value is blank: the List-Browser action writes an empty line")},
      {"value cut at its width", Replaced("EDIT", ConfigLine("EDIT", "notepad++ -n")),
       Warning("6:37", "the EDIT value is cut after 8 characters: vortelin uses \"notepad+\" and "
                       "drops \"+ -n\"")},
      {"value running on past column 55",
       Replaced("DOWN", ConfigLine("DOWN", "C:\\" + std::string(24, 'd') + "XYZ")),
       Warning("4:56", "the DOWN value is cut after 27 characters: vortelin uses \"C:\\" +
                           std::string(24, 'd') + "\" and drops \"XYZ\"")},
      {"lower-case keyword", Replaced("", ConfigLine("list", "other")),
       Warning("9:1", "\"list\" is not read as the LIST keyword, which must stand in upper case in "
                      "columns 1-4: this line is ignored")},
      {"keyword after a tab", Replaced("", "\tSPEC" + std::string(20, ' ') + "other\r\n"),
       Warning("9:9", "\"SPEC\" starts in column 9, but the SPEC keyword must start in column 1: "
                      "this line is ignored")},
      {"lower-case keyword after spaces", Replaced("", "  " + ConfigLine("list", "other")),
       Warning("9:3", "\"list\" is not read as the LIST keyword, which must stand in upper case in "
                      "columns 1-4: this line is ignored")},
      {"a longer word", Replaced("", ConfigLine("COMMENT", "C:\\NIXAR", "on the settings")),
       Warning("1:1", "this COMM line is ignored: COMM is given again on line 9, and the last "
                      "one counts") +
           Warning("9:1", "\"COMMENT\" begins with COMM, so this line counts as the COMM line")},
      {"keyword given twice", Replaced("", ConfigLine("PORT", "2")),
       Warning("2:1", "this PORT line is ignored: PORT is given again on line 9, and the last one "
                      "counts")},
      {"keyword missing", Replaced("PORT", ""),
       Warning("", "no PORT line: the port digit of the transfer lines is a space, as in "
                   "\"MPT hs p  r c:\\phone-d\\\"")},
      {"COMM without drive", Replaced("COMM", ConfigLine("COMM", "NIXAR")),
       Warning("1:29", "the COMM value \"NIXAR\" is not a drive, a colon, a backslash and a "
                       "directory, as C:\\NIXAR is: every script ends with the drive line \"NI\" "
                       "and \"CD\\AR\"")},
      {"UPLO with a drive", Replaced("UPLO", ConfigLine("UPLO", "C:\\UP")),
       Warning("5:29", "the UPLO value \"C:\\UP\" names a drive, but it is a directory below the "
                       "root, without either: Tag Uploads changes to \"cd\\C:\\UP\"")},
      {"UPLO with a leading backslash", Replaced("UPLO", ConfigLine("UPLO", "\\UP")),
       Warning("5:29", "the UPLO value \"\\UP\" begins with a backslash, but it is a directory "
                       "below the root, without either: Tag Uploads changes to \"cd\\\\UP\"")},
      {"PORT of two digits", Replaced("PORT", ConfigLine("PORT", "12")),
       Warning("2:29", "the PORT value \"12\" is not one digit: the transfer lines get the port "
                       "\"1\"")},
      {"PORT not a digit", Replaced("PORT", ConfigLine("PORT", "x")),
       Warning("2:29", "the PORT value \"x\" is not one digit: the transfer lines get the port "
                       "\"x\"")},
      {"control bytes in a value", Replaced("LIST", ConfigLine("LIST", "li\x01st\0\t\x1b"s)),
       Warning("7:31", "the LIST value holds the control byte 0x01: it reaches the script with a "
                       "0 byte before it") +
           Warning("7:34", "the LIST value holds the control byte 0x09: it reaches the script with "
                           "a 0 byte before it") +
           Warning("7:35", "the LIST value holds the control byte 0x1B: it reaches the script as it "
                           "is")},
      {"Ctrl-Z before the end", Replaced("", "\x1a" + ConfigLine("PORT", "2")),
       Warning("9:1", "Ctrl-Z ends the file here: vortelin reads nothing after it")},
      {"Ctrl-Z where a value starts, before the last line",
       Replaced("LIST", "LIST" + kSpaces24 + "\x1alist\r\n"),
       Warning("7:29", "Ctrl-Z ends the file here: vortelin reads nothing after it") +
           Warning("7:29", "the LIST value is blank: the List-Browser action writes an empty line") +
           Warning("", "no SPEC line: the Special action writes an empty line")},
      {"the rest of a long line counts as a keyword's",
       Replaced("", std::string(80, ';') + ConfigLine("PORT", "2")),
       Warning("2:1", "this PORT line is ignored: PORT is given again on line 9, and the last one "
                      "counts") +
           Warning("9:81", "columns 81 on of this line are read as a line of their own, which "
                           "counts as the PORT line")},
      {"0 byte as the last byte", Replaced("", ";\0"s),
       Warning("9:2", "the file ends in a 0 byte, which has no byte after it to stand for: the "
                      "read of this line fails, and vortelin takes the line as it is")},
      {"lines counted on every kind of line end",
       testing::WithLineEnds(Replaced("ZMOD", "\r\n\n\r\r" + ConfigLine("ZMOD", "gszx")), "\n"),
       Warning("7:32", "the ZMOD value is cut after 3 characters: vortelin uses \"gsz\" and drops "
                       "\"x\"")},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("VORTELIN.CFG", c.file);
    const Outcome run = Check(dir);
    EXPECT_EQ(run.err, c.warnings) << c.name;
    EXPECT_EQ(run.status, kCheckWarnings) << c.name;
  }
}

TEST(CheckTool, FineFilesGiveNoWarning) {
  const struct {
    const char* name;
    // Near misses of the faults above. Three tabs reach column 25 and four spaces column 29; "C:\"
    // and 24 letters fill the 27 columns of COMM exactly; a Ctrl-Z after the last line cuts off
    // nothing. In the LF case eight line ends lose a byte each and one more byte drops the last
    // LF, which makes the 9.
    std::string file;
  } cases[] = {
      {"the standard file", testing::StandardConfig()},
      {"LF lines, the last without a line end",
       testing::WithLineEnds(testing::StandardConfig(), "\n").substr(0, testing::StandardConfig().size() - 9)},
      {"comments, prose and empty lines", "; settings\r\n\r\nList of the settings:\r\n" +
                                              testing::StandardConfig() + "\x1a"},
      {"a value reached by tabs", Replaced("SPEC", "SPEC\t\t\t    special\r\n")},
      {"a full-width COMM", Replaced("COMM", ConfigLine("COMM", "C:\\" + std::string(24, 'd')))},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("VORTELIN.CFG", c.file);
    const Outcome run = Check(dir);
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(run.status, kCheckClean) << c.name;
  }
}

TEST(CheckTool, ExampleConfigurationGivesNoWarning) {
  TempDir dir;
  std::filesystem::copy_file(VORTELIN_EXAMPLES "/VORTELIN.CFG", dir.path() / "VORTELIN.CFG");
  const Outcome run = Check(dir);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, kCheckClean);
}

// The table of what is read, then the scripts as text with 0 and control
// bytes made visible.
TEST(CheckTool, ShowsTheTableAndEveryScript) {
  TempDir dir;
  dir.Write("VORTELIN.CFG", Replaced("EDIT", "\r\n" + ConfigLine("EDIT", "ed\x01t")) +
                                std::string(80, ';') + ConfigLine("SPEC", "long"));
  const Outcome run = Check(dir);
  EXPECT_EQ(run.status, kCheckWarnings);
  const std::string table =
      "VORTELIN.CFG as vortelin reads it:\n"
      "\n"
      "  keyword    line  width  value\n"
      "  COMM          1     27  \"C:\\NIXAR\"\n"
      "  PORT          2      1  \"1\"\n"
      "  ZMOD          3      3  \"gsz\"\n"
      "  DOWN          4     27  \"c:\\phone-d\\\"\n"
      "  UPLO          5     24  \"phone-u\"\n"
      "  EDIT          7      8  \"ed\u2401t\"\n"
      "  LIST          8      8  \"list\"\n"
      "  SPEC      10:81      8  \"long\"\n"
      "\n"
      "The scripts, as VESK.BAT would hold them, each line ending in CR LF:\n";
  EXPECT_EQ(run.out.substr(0, table.size()), table);
  // The EDIT value gains a 0 byte before its 0x01 on the way to the script, so the table shows one
  // glyph there and this text two. The last two lines come from COMM.
  const std::string editor =
      "\nE    Editor\n"
      "     1  ECHO OFF\n"
      "     2  CLS\n"
      "     3  ed\u2400\u2401t\n"
      "     4  C:\n"
      "     5  CD\\NIXAR\n";
  EXPECT_NE(run.out.find(editor), std::string::npos) << run.out;
  const std::string upload =
      "\nU Z  Upload Files, ZMODEM\n"
      "     1  ECHO OFF\n"
      "     2  CLS\n"
      "     3  gsz port 1 sz ha both -r @C:/NIXAR/FILES.UP\n"
      "     4  C:\n"
      "     5  CD\\NIXAR\n";
  EXPECT_NE(run.out.find(upload), std::string::npos) << run.out;
  std::size_t blocks = 0;
  // Scripts begin with this numbered line, so counting it counts them. Stepping `at` past a match
  // keeps find from returning the same place again.
  for (std::size_t at = 0; (at = run.out.find("     1  ECHO OFF\n", at)) != std::string::npos; ++at) {
    ++blocks;
  }
  // D and U with each of the protocols Z, Y and P make six; T, E, L, S and Q make one each: 6 + 5
  // = 11.
  EXPECT_EQ(blocks, 11u);
}

// --script leaves just what a run of vortelin with those keys writes.
TEST(CheckTool, ScriptIsWhatTheMenuWrites) {
  // The bare LIST at the end overrides the earlier LIST line with a blank value, so each run here
  // ends in the warnings status and the key L covers an empty command line. The 0x01 in EDIT makes
  // the key e cover the added 0 byte.
  const std::string config = Replaced("EDIT", ConfigLine("EDIT", "ed\x01t")) + "LIST";
  // These mix upper and lower case, keys the menu ignores ("xxq") and a protocol window closed
  // again: in "dxUy" the x closes what d opened, then U and y pick an upload.
  for (const std::string keys : {"uz", "dP", "t", "e", "xxq", "dxUy", "L", "s"}) {
    TempDir menu;
    menu.Write("VORTELIN.CFG", config);
    // 2000 is 25 x 80, one byte for each screen cell. The tool's directory gets no such file and
    // has to do without it.
    menu.Write("VORTELIN.SCR", std::string(2000, '\x1e'));
    testing::RunWith(menu, keys);

    // A directory of its own, since the menu's files would otherwise show up in the listing below.
    TempDir dir;
    dir.Write("VORTELIN.CFG", config);
    const Outcome run = Check(dir, {"--script", keys});
    EXPECT_EQ(run.out, menu.Read("VESK.BAT")) << keys;
    EXPECT_EQ(run.status, kCheckWarnings) << keys << ": the LIST value is blank";
    EXPECT_EQ(dir.Listing(), "VORTELIN.CFG") << "nothing written beside the file";
  }
}

TEST(CheckTool, KeysThatEndInNoScriptAreAnError) {
  // Each stops at another point: no key, an ignored key, a window left open, a window closed by x,
  // and one closed by q, which does not act as the menu's Q there.
  for (const std::string keys : {"", "x", "d", "dx", "uq"}) {
    TempDir dir;
    dir.Write("VORTELIN.CFG", testing::StandardConfig());
    // With empty keys this is just "--script=", which counts as keys given, unlike a bare
    // --script.
    const Outcome run = Check(dir, {"--script=" + keys});
    EXPECT_EQ(run.status, kCheckFailed) << keys;
    EXPECT_EQ(run.out, "") << keys;
    EXPECT_EQ(run.err, "vortelin-check: the keys \"" + keys +
                           "\" end before vortelin writes a script: at the menu a key that is no "
                           "action is ignored, and in the protocol window a key other than Z, Y "
                           "or P closes it\n")
        << keys;
  }
}

// Ctrl+C is vortelin's interrupt, never a key: the run ends with no script,
// wherever it comes, and even when an action key follows it.
TEST(CheckTool, CtrlCInTheKeysEndsInNoScript) {
  // "\x03" "e" is written in two pieces because e is a hex digit and would be taken into the
  // escape; q and z are not and can follow directly.
  const struct {
    std::string keys;
    std::string shown;
  } cases[] = {{"\x03", "␃"}, {"\x03" "e", "␃e"}, {"x\x03q", "x␃q"}, {"d\x03z", "d␃z"}};
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("VORTELIN.CFG", testing::StandardConfig());
    const Outcome run = Check(dir, {"--script", c.keys});
    EXPECT_EQ(run.status, kCheckFailed) << c.shown;
    EXPECT_EQ(run.out, "") << c.shown;
    EXPECT_EQ(run.err, "vortelin-check: the keys \"" + c.shown +
                           "\" hold Ctrl+C, which ends vortelin without a script\n")
        << c.shown;
  }
}

TEST(CheckTool, FilesFoundAsVortelinFindsThem) {
  TempDir dir;
  // The port "x" is there to force a warning, as the name the tool uses for the file is read from
  // the front of it.
  dir.Write("vortelin.cfg", Replaced("PORT", ConfigLine("PORT", "x")));
  Outcome run = Check(dir);
  EXPECT_EQ(run.status, kCheckWarnings);
#ifdef _WIN32
  // A case-blind file system finds it under the name asked for.
  const std::string found = "VORTELIN.CFG";
#else
  const std::string found = "vortelin.cfg";
#endif
  EXPECT_EQ(run.err.substr(0, run.err.find(':')), found) << "named as it is found";
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), found + " as vortelin reads it:");
#ifndef _WIN32
  // The lower-case file would still warn, so a clean status shows that this one was read.
  dir.Write("VORTELIN.CFG", testing::StandardConfig());
  run = Check(dir);
  EXPECT_EQ(run.status, kCheckClean) << "the upper-case name first: " << run.err;
#endif

  std::filesystem::create_directory(dir.path() / "sub");
  dir.Write("sub/other.cfg", Replaced("PORT", ConfigLine("PORT", "x")));
  run = Check(dir, {"sub/other.cfg"});
  EXPECT_EQ(run.status, kCheckWarnings);
  // Cutting at ": warning" keeps the path as given together with the line and column.
  EXPECT_EQ(run.err.substr(0, run.err.find(": warning")), "sub/other.cfg:2:29");
}

TEST(CheckTool, UnreadableFilesAndUsageErrors) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "vortelin-check: cannot read VORTELIN.CFG: No such file or directory\n"},
      {{"NONE.CFG"}, "vortelin-check: cannot read NONE.CFG: No such file or directory\n"},
      {{"sub"}, "vortelin-check: cannot read sub: Is a directory\n"},
      {{"--script"}, "vortelin-check: --script needs the keys\n"},
      {{"-x"}, "vortelin-check: unknown option '-x'\n"},
      {{"A", "B"}, "vortelin-check: one configuration file at most\n"},
  };
  // One directory serves all the cases. It holds no configuration, and "sub" must exist before the
  // loop so that the third case names a directory.
  std::filesystem::create_directory(dir.path() / "sub");
  for (const auto& c : cases) {
    const Outcome run = Check(dir, c.args);
    EXPECT_EQ(run.status, kCheckFailed);
    EXPECT_EQ(run.out, "");
    // Only the first line is compared. If there were no line end, npos + 1 would wrap to 0 and the
    // empty text would fail the comparison.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.err);
  }
  // The directory still has no VORTELIN.CFG, so --version and --help have to answer without one.
  EXPECT_EQ(Check(dir, {"--version"}).out,
            "vortelin-check 9.9.9\n"
            "Copyright 2026 the vortelin developers\n"
            "MIT licence: free to use, copy, change and share; see LICENSE.\n");
  const Outcome help = Check(dir, {"--help"});
  EXPECT_EQ(help.status, kCheckClean);
  EXPECT_NE(help.out.find("--script KEYS"), std::string::npos);
}

}  // namespace
}  // namespace vortelin
