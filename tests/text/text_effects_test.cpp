#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/headless_platform.hpp"
#include "text/text_effects.hpp"

namespace poprange {
namespace {

struct Fixture {
  HeadlessPlatform platform;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(platform);
};

TEST(PrintCentred, CentresOnTheEightyColumnRow) {
  const struct {
    std::size_t length;
    int column;
  } cases[] = {{0, 40}, {1, 40}, {29, 26}, {79, 1}, {80, 1}, {120, 1}};
  for (const auto& c : cases) {
    Fixture f;
    f.platform.SetMode(VideoMode::Vga640x480);
    PrintCentred(*f.ctx, std::string(c.length, 'm'));
    const std::string row = f.platform.TextRow(1);
    if (c.length == 0) {
      EXPECT_EQ(row, "");
    } else {
      EXPECT_EQ(row.find('m'), static_cast<std::size_t>(c.column - 1)) << c.length;
    }
    EXPECT_EQ(f.platform.CursorColumn(), 1);
  }
}

TEST(TypeText, TypesFromColumnOneAndLeavesTheCursorBelow) {
  Fixture f;
  f.platform.PlaceCursor(3, 5);
  const double before = f.platform.Now();
  TypeText(*f.ctx, "Loading.....", 0.5);
  EXPECT_EQ(f.platform.TextRow(3), "Loading.....");
  EXPECT_EQ(f.platform.CursorRow(), 4);
  EXPECT_EQ(f.platform.CursorColumn(), 1);
  EXPECT_GE(f.platform.Now() - before, 12 * 0.05);  // a pause after every letter

  f.platform.PlaceCursor(6, 9);
  TypeText(*f.ctx, "", 0.5);
  EXPECT_EQ(f.platform.CursorRow(), 6);
  EXPECT_EQ(f.platform.CursorColumn(), 9);
}

TEST(WaitTenths, EndsAcrossMidnight) {
  Fixture f;
  f.platform.SetClock(86399.98);
  WaitTenths(*f.ctx, 1.0);  // would never reach 86400.08 on a clock that restarts
  EXPECT_LT(f.platform.Now(), 1.0);
}

}  // namespace
}  // namespace poprange
