/*
 * Follows the words a player types on their way to a sheet on the disk. ReadThemeName makes a name
 * of them, SheetPath turns a folder and that name into a path inside gfx or into nothing, and
 * CheckSheet takes that result as it comes, nothing included.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "startup/startup.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

TEST(ThemeName, TrimsAndUpperCasesOnlyAToZ) {
  const struct {
    const char* words;
    const char* name;
  } cases[] = {
      {"forest", "FOREST"},
      {"  dark wood  ", "DARK WOOD"},  // inner blanks stay
      {"", ""},
      {"caf\xc3\xa9", "CAF\xc3\xa9"},  // bytes outside a-z unchanged
      {"range2", "RANGE2"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadThemeName(c.words), c.name) << c.words;
}

TEST(SheetPath, NamesOnlyFilesInsideGfx) {
  const auto dir = testing::ScratchDir("sheet_path");
  std::filesystem::create_directories(dir / "gfx");
  for (const char* bad : {"../X", "A/B", "A\\B", "/ETC/PASSWD"}) EXPECT_FALSE(SheetPath(dir, bad)) << bad;
  // The length is given because a plain literal would end at the zero byte and only the name A
  // would be tested.
  EXPECT_FALSE(SheetPath(dir, std::string("A\0B", 3)));
  EXPECT_EQ(SheetPath(dir, "FOREST")->filename(), "FOREST.bmp");
}

TEST(SheetPath, MatchesWithoutRegardToCaseAndEmptyCountsAsMissing) {
  const auto dir = testing::ScratchDir("sheet_case");
  std::filesystem::create_directories(dir / "gfx");
  { std::ofstream(dir / "gfx" / "Forest.BMP") << "x"; }
  { std::ofstream(dir / "gfx" / "EMPTY.bmp"); }
  const auto found = SheetPath(dir, "FOREST");
  // Asserted, since *found below is undefined on an empty optional.
  ASSERT_TRUE(found);
  // Windows finds the name as given; elsewhere the spelling on the disk is searched for.
  EXPECT_TRUE(std::filesystem::equivalent(*found, dir / "gfx" / "Forest.BMP"));
  EXPECT_TRUE(CheckSheet(found));
  EXPECT_FALSE(CheckSheet(SheetPath(dir, "EMPTY")));
  EXPECT_FALSE(CheckSheet(SheetPath(dir, "NOSUCH")));
  EXPECT_FALSE(CheckSheet(std::nullopt));
}

}  // namespace
}  // namespace poprange
