// The example files in examples/: the colour picture, the colour file built
// from it, and the configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "colours/colour_picture.hh"
#include "config/config_loader.hh"
#include "screens/menu_screen.hh"
#include "support/scripted.hh"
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
  TextLineFile file(dir.directory());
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

}  // namespace
}  // namespace vortelin
