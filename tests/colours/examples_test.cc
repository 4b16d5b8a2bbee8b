// The example files in examples/: the colour picture, the colour file built
// from it, the configuration, and the batch file that starts the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "colours/colour_picture.hh"
#include "config/config_loader.hh"
#include "screens/menu_screen.hh"
#include "support/scripted.hh"
#include "platform/host/host_file_system.hh"
#include "support/temp_dir.hh"

namespace vortelin {
namespace {

// The tests are compiled from their absolute path, so the examples are
// found from here, wherever the tests run.
std::string Example(const std::string& name) {
  const auto path =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples" / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Examples, ColourFileIsBuiltFromThePicture) {
  const auto parsed = ParseColourPicture(Example("VORTELIN.pic"));
  if (const auto* error = std::get_if<PictureError>(&parsed)) {
    FAIL() << "VORTELIN.pic:" << error->line << ":" << error->column << ": " << error->message;
  }
  const ColourMap& map = std::get<ColourMap>(parsed);
  EXPECT_EQ(Example("VORTELIN.SCR"),
            std::string(reinterpret_cast<const char*>(map.data()), map.size()))
      << "rebuild it: vortelin-colours build examples/VORTELIN.pic examples/VORTELIN.SCR";
}

TEST(Examples, EveryTextOfTheMenuIsReadable) {
  const std::string bytes = Example("VORTELIN.SCR");
  ASSERT_EQ(bytes.size(), 2000u);
  const std::string_view image = MenuImage();
  for (std::size_t cell = 0; cell < image.size(); ++cell) {
    if (image[cell] == ' ') continue;
    const TextAttribute a{static_cast<std::uint8_t>(bytes[cell])};
    // Neither the same colour nor its bright form (light blue on blue).
    EXPECT_NE(a.Foreground() & 7, a.Background())
        << "row " << cell / 80 + 1 << ", column " << cell % 80 + 1 << ": "
        << DescribeAttribute(a.value);
  }
}

TEST(Examples, ConfigurationGivesEveryValue) {
  const std::string bytes = Example("VORTELIN.CFG");
  ASSERT_TRUE(bytes.ends_with("\r\n"));
  for (std::size_t lf = bytes.find('\n'); lf != std::string::npos; lf = bytes.find('\n', lf + 1)) {
    ASSERT_EQ(bytes[lf - 1], '\r') << "a line without CR LF at byte " << lf;
  }
  testing::TempDir dir;
  dir.Write("VORTELIN.CFG", bytes);
  testing::TestInterrupts interrupts;
  CheckPoints check_points(interrupts);
  HostFileSystem files(dir.directory());
  TextLineFile file(files);
  const ConfigLoad load = LoadConfig(file, check_points);
  ASSERT_TRUE(load.opened);
  const auto value = [&](Keyword k) { return std::string(load.table.Value(k).Trimmed()); };
  EXPECT_EQ(value(Keyword::kComm), "C:\\NIXAR");
  EXPECT_EQ(value(Keyword::kPort), "1");
  EXPECT_EQ(value(Keyword::kZmod), "gsz");
  EXPECT_EQ(value(Keyword::kDown), "C:\\NIXAR\\DOWN\\");
  EXPECT_EQ(value(Keyword::kUplo), "NIXAR\\UP");
  EXPECT_EQ(value(Keyword::kEdit), "EDIT");
  EXPECT_EQ(value(Keyword::kList), "LIST");
  EXPECT_EQ(value(Keyword::kSpec), "SPECIAL");

  // Comments that began with a keyword would have replaced a value above
  // only if they came after it; count the keyword lines to catch any.
  int keyword_lines = 0;
  std::istringstream lines(bytes);
  for (std::string line; std::getline(lines, line);)
    keyword_lines += MatchKeyword(line).has_value();
  EXPECT_EQ(keyword_lines, 8);
}

// What VMENU.BAT does when VORTELIN ends with `statuses` in turn, as
// COMMAND.COM would run it: "VESK" for each CALL VESK.BAT, "echo" for each
// ECHO, "end" when it runs off its end. Any other line is a failure.
std::string RunCaller(const std::string& batch, std::vector<int> statuses) {
  std::vector<std::string> lines;
  std::istringstream in(batch);
  for (std::string line; std::getline(in, line, '\n');) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  const auto label = [&](const std::string& name) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == ":" + name) return i;
    ADD_FAILURE() << "no label " << name;
    return lines.size();
  };
  std::string trace;
  int errorlevel = 0;
  std::size_t next_status = 0;
  for (std::size_t i = 0, steps = 0; i < lines.size() && steps < 1000; ++i, ++steps) {
    const std::string& line = lines[i];
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command.empty() || command == "REM" || command == "@ECHO" || line.starts_with(":")) continue;
    if (command == "VORTELIN") {
      if (next_status == statuses.size()) return trace + "VORTELIN again";
      errorlevel = statuses[next_status++];
    } else if (command == "IF") {
      std::string errorlevel_word, go, target;
      int at_least = 0;
      words >> errorlevel_word >> at_least >> go >> target;
      EXPECT_EQ(errorlevel_word + " " + go, "ERRORLEVEL GOTO") << line;
      // True for the number and every status above it.
      if (errorlevel >= at_least) i = label(target);
    } else if (command == "GOTO") {
      std::string target;
      words >> target;
      i = label(target);
    } else if (command == "CALL") {
      std::string script;
      words >> script;
      EXPECT_EQ(script, "VESK.BAT");
      trace += "VESK ";
    } else if (command == "ECHO") {
      trace += "echo ";
    } else {
      ADD_FAILURE() << "unexpected line: " << line;
      return trace;
    }
  }
  return trace + "end";
}

TEST(Examples, CallerRunsEachScriptAndStopsOn150Or1) {
  const std::string batch = Example("VMENU.BAT");
  ASSERT_TRUE(batch.ends_with("\r\n"));
  for (std::size_t lf = batch.find('\n'); lf != std::string::npos; lf = batch.find('\n', lf + 1)) {
    ASSERT_EQ(batch[lf - 1], '\r') << "a line without CR LF at byte " << lf;
  }
  struct Case {
    std::vector<int> statuses;
    std::string trace;
  };
  for (const auto& [statuses, trace] : {
           Case{{150}, "end"},
           Case{{0, 0, 150}, "VESK VESK end"},
           Case{{0, 1}, "VESK echo end"},
       }) {
    EXPECT_EQ(RunCaller(batch, statuses), trace) << ::testing::PrintToString(statuses);
  }
}

}  // namespace
}  // namespace vortelin
