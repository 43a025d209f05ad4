// The game in a real window on a private X server: the pointer moved and
// clicked by xdotool, the window read back with ImageMagick's import.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/run.hpp"
#include "graphics/sheet_loader.hpp"
#include "machine/host.hpp"
#include "platform/headless/headless_platform.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::EnvChanges;
using testing::RunToEnd;

constexpr int kScale = 2;
constexpr int kWindowWidth = 320 * kScale, kWindowHeight = 200 * kScale;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Binary PPM with 8-bit samples, as `import -depth 8 x.ppm` writes it.
std::optional<Shot> ReadPpm(const std::filesystem::path& path) {
  const std::string data = testing::ReadText(path);
  std::size_t pos = 0;
  auto token = [&]() {
    for (;;) {
      while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
      if (pos < data.size() && data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
        continue;
      }
      break;
    }
    const std::size_t start = pos;
    while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    return data.substr(start, pos - start);
  };
  if (token() != "P6") return std::nullopt;
  Shot shot;
  shot.width = std::atoi(token().c_str());
  shot.height = std::atoi(token().c_str());
  if (token() != "255" || shot.width <= 0 || shot.height <= 0) return std::nullopt;
  ++pos;  // the one blank after the header
  const std::size_t bytes = static_cast<std::size_t>(shot.width) * shot.height * 3;
  if (data.size() < pos + bytes) return std::nullopt;
  const auto from = data.begin() + static_cast<std::ptrdiff_t>(pos);
  shot.rgb.assign(from, from + static_cast<std::ptrdiff_t>(bytes));
  return shot;
}

// A picture of palette indices, 0 transparent.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> index;
  uint8_t At(int x, int y) const { return index[static_cast<std::size_t>(y * width + x)]; }
};

// What the window should show, worked out here from the sheet itself: the
// pictures cut by their places on it, and the backdrop the same seed composes.
struct Expected {
  std::array<Rgb, 256> colour{};
  Picture crosshair;  // at rest
  Picture shotMark;
  Picture backdrop;
};

Picture Cut(const ScreenImage& sheet, int left, int top, int w, int h) {
  Picture p{w, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.index.push_back(sheet.Bytes()[kScreenPixelOffset + (top + y) * 320 + left + x]);
  return p;
}

std::optional<Expected> WorkOutExpected(const std::filesystem::path& dataDir, const std::string& theme,
                                        std::string& problem) {
  Expected e;
  {
    Display display;
    auto sheet = std::make_unique<ScreenImage>();
    const SheetReport report = LoadSheet(display, *sheet, dataDir / "gfx" / (theme + ".bmp"), 0.0f, 0.0f);
    if (!report.usable) {
      problem = "the sheet cannot be read: " + report.reason;
      return std::nullopt;
    }
    for (std::size_t k = 0; k < 256; ++k) {
      const Rgb6 c = display.palette[k];
      e.colour[k] = {Expand6(c.r), Expand6(c.g), Expand6(c.b)};
    }
    e.crosshair = Cut(*sheet, 33 * 6, 0, 32, 32);
    e.shotMark = Cut(*sheet, 297, 0, 5, 5);
  }
  HeadlessPlatform platform;
  auto ctx = std::make_unique<Context>(platform);
  if (RunToEnd(ctx->machine, StartProgram(*ctx, StartSettings{1, FindThemeSheet(dataDir, theme), {}, {}}))) {
    problem = "the headless start-up failed";
    return std::nullopt;
  }
  e.backdrop = Cut(ctx->backdrop, 0, 0, 320, 200);
  return e;
}

// Game pixel (x, y) as the window shows it: a square of one colour, scale across.
bool ShowsColour(const Shot& shot, int x, int y, Rgb want, int scale = kScale) {
  if (x < 0 || y < 0 || x >= 320 || y >= 200) return true;  // clipped away, nothing to see
  for (int dy = 0; dy < scale; ++dy)
    for (int dx = 0; dx < scale; ++dx)
      if (!(shot.At(x * scale + dx, y * scale + dy) == want)) return false;
  return true;
}

// Every opaque pixel of the picture is in the shot with its top-left corner at (left, top).
bool ShowsPicture(const Shot& shot, const Expected& e, const Picture& p, int left, int top, int scale = kScale) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y) != 0 && !ShowsColour(shot, left + x, top + y, e.colour[p.At(x, y)], scale)) return false;
  return true;
}

// The backdrop as the shot mark leaves it, over the mark's square; where the
// resting crosshair centred on the aim point is opaque, when given, the
// crosshair instead.
bool ShowsMark(const Shot& shot, const Expected& e, int mouseX, int mouseY, const Picture* crosshair) {
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const int gx = mouseX - 2 + x, gy = mouseY - 2 + y;
      uint8_t want = e.shotMark.At(x, y) != 0 ? e.shotMark.At(x, y) : e.backdrop.At(gx, gy);
      if (crosshair != nullptr && crosshair->At(x + 14, y + 14) != 0) want = crosshair->At(x + 14, y + 14);
      if (!ShowsColour(shot, gx, gy, e.colour[want])) return false;
    }
  return true;
}

// Nothing but the backdrop and the resting crosshair near the aim point: no
// target that a shot there could hit, no spark.
bool ClearAround(const Shot& shot, const Expected& e, int mouseX, int mouseY) {
  for (int y = -8; y <= 8; ++y)
    for (int x = -8; x <= 8; ++x) {
      const int gx = mouseX + x, gy = mouseY + y;
      const uint8_t over = e.crosshair.At(16 + x, 16 + y);
      if (gx < 0 || gy < 0 || gx >= 320 || gy >= 200) continue;
      if (!ShowsColour(shot, gx, gy, e.colour[over != 0 ? over : e.backdrop.At(gx, gy)])) return false;
    }
  return true;
}

// The window's notice is drawn in the port's own ink, a colour no palette
// entry widens to (6-bit components give multiples of 4 and their high bits).
constexpr Rgb kNoticeInk{255, 244, 192};

int InkPixels(const Shot& shot) {
  int n = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.At(x, y) == kNoticeInk) ++n;
  return n;
}

class DesktopGame : public ::testing::Test {
 protected:
  void PlayAShotAndEscape(const std::string& renderer);

  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import", "xprop", "convert"}) {
      tools_[tool] = testing::FindOnPath(tool);
      if (tools_[tool].empty())
        GTEST_SKIP() << tool << " is not installed; the desktop test needs Xvfb, xdotool, xprop "
                     << "and ImageMagick's import";
    }
    // The process id too: two runs of one build's tests may meet.
    scratch_ =
        testing::ScratchDir(std::string("desktop_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                            "_" + std::to_string(getpid()));
    display_ = std::make_unique<testing::VirtualDisplay>(tools_["Xvfb"], scratch_, 1024, 768);
    if (display_->Display().empty()) GTEST_SKIP() << "Xvfb does not start: " << display_->Problem();
  }

  void TearDown() override {
    display_.reset();
    // A failed run keeps its screenshots to look at.
    std::error_code ec;
    if (!scratch_.empty() && !HasFailure()) std::filesystem::remove_all(scratch_, ec);
  }

  EnvChanges XEnv() const { return {{"DISPLAY", display_->Display()}}; }

  // xdotool with its arguments; its output, or empty after a failure.
  std::string Xdotool(const std::vector<std::string>& args, std::chrono::milliseconds timeout = 3s) {
    std::vector<std::string> argv{tools_["xdotool"]};
    argv.insert(argv.end(), args.begin(), args.end());
    const testing::ChildEnd run = RunToEnd(argv, {.env = XEnv(), .timeout = timeout});
    EXPECT_EQ(run.exitStatus, 0) << "xdotool " << args.front() << ": " << run.err;
    return run.exitStatus == 0 ? run.out : std::string();
  }

  // The game's own picture as F12 or --screenshot wrote it.
  std::optional<Shot> ReadPng(const std::filesystem::path& png) {
    const std::filesystem::path ppm = scratch_ / (png.stem().string() + "-png.ppm");
    const testing::ChildEnd run =
        RunToEnd({tools_["convert"], png.string(), "-depth", "8", ppm.string()}, {.env = XEnv(), .timeout = 5s});
    if (run.exitStatus != 0) return std::nullopt;
    return ReadPpm(ppm);
  }

  // The one F12 picture in the user folder, once it is there; with larger
  // "x" true, the one at the window's scale beside it.
  std::filesystem::path AwaitF12Picture(bool larger = false) {
    const std::filesystem::path dir = scratch_ / "user" / "poprange" / "screenshots";
    for (int i = 0; i < 100; ++i) {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".png" && (entry.path().stem().string().back() == 'x') == larger)
          return entry.path();
      std::this_thread::sleep_for(50ms);
    }
    return {};
  }

  std::optional<Shot> Screenshot(const std::string& window, const std::string& name) {
    const std::filesystem::path file = scratch_ / (name + ".ppm");
    const testing::ChildEnd run =
        RunToEnd({tools_["import"], "-window", window, "-depth", "8", file.string()}, {.env = XEnv(), .timeout = 5s});
    if (run.exitStatus != 0) return std::nullopt;
    return ReadPpm(file);
  }

  // Screenshots until `seen` holds for one, for at most `timeout`. The last
  // one stays as <name>.ppm in the scratch folder for a look after a failure.
  template <typename Test>
  bool Await(const std::string& window, const std::string& name, std::chrono::milliseconds timeout, Test seen) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
      if (const std::optional<Shot> shot = Screenshot(window, name); shot && seen(*shot)) return true;
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  std::map<std::string, std::string> tools_;
  std::filesystem::path scratch_;
  std::unique_ptr<testing::VirtualDisplay> display_;
};

// On both ways to the screen: through the GPU renderer (here Mesa's
// llvmpipe), and written straight into the window's pixels; each on a
// display of its own.
TEST_F(DesktopGame, TheCrosshairFollowsThePointerAClickLeavesItsMarkAndEscapeEnds) { PlayAShotAndEscape("gpu"); }
TEST_F(DesktopGame, OnTheWindowSurfaceTooTheCrosshairFollowsAndAClickLeavesItsMark) { PlayAShotAndEscape("surface"); }

// A point in the window's pixels, and the game pixel under it.
struct WindowPoint {
  int windowX, windowY;
  int GameX() const { return windowX / kScale; }
  int GameY() const { return windowY / kScale; }
};

// The shipped RANGE sheet, or the test sheet by its name where none is built.
void PutRangeSheet(const std::filesystem::path& data) {
  const std::filesystem::path shipped = std::filesystem::path(POPRANGE_SOURCE_DIR) / "gfx" / "RANGE.bmp";
  if (!std::filesystem::exists(shipped)) return testing::WriteTestSheet(data, "RANGE");
  std::filesystem::create_directories(data / "gfx");
  std::filesystem::copy_file(shipped, data / "gfx" / "RANGE.bmp");
}

void DesktopGame::PlayAShotAndEscape(const std::string& renderer) {
  const std::filesystem::path data = scratch_ / ("data-" + renderer);
  PutRangeSheet(data);
  std::string problem;
  const std::optional<Expected> expected = WorkOutExpected(data, "RANGE", problem);
  ASSERT_TRUE(expected) << problem;
  const Expected& e = *expected;

  EnvChanges env = XEnv();
  env["XDG_DATA_HOME"] = (scratch_ / "user").string();  // screenshots and the like stay in the scratch folder
  env["SDL_AUDIODRIVER"] = "dummy";
  ChildProcess game({POPRANGE_EXE, "--data", data.string(), "--scale", std::to_string(kScale), "--seed", "1",
                     "--renderer", renderer, "RANGE"},
                    env, scratch_ / "game.out", scratch_ / "game.err");
  ASSERT_TRUE(game.Started());
  auto gameOutput = [&] { return "game's standard error:\n" + testing::ReadText(scratch_ / "game.err"); };

  // This game's window, not one of an earlier game the server still holds.
  const std::string found =
      Xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(game.Pid()), "--class", "^poprange$"}, 10s);
  ASSERT_FALSE(found.empty()) << "no window named poprange\n" << gameOutput();
  const std::string window = found.substr(0, found.find('\n'));

  // Two aim points clear of the panels' corners: the mark goes at the first,
  // the second moves the crosshair off it.
  const WindowPoint aim{261, 151}, aside{480, 260};
  auto crosshairAt = [&e](const WindowPoint& p) {
    return [&e, p](const Shot& shot) { return ShowsPicture(shot, e, e.crosshair, p.GameX() - 16, p.GameY() - 16); };
  };
  auto moveTo = [&](const WindowPoint& p) {
    Xdotool({"mousemove", "--window", window, std::to_string(p.windowX), std::to_string(p.windowY)});
  };

  moveTo(aside);
  // The loading screen comes first; the game is on once the crosshair is.
  std::optional<Shot> first = Screenshot(window, "first");
  ASSERT_TRUE(first) << "import cannot read the window";
  ASSERT_EQ(first->width, kWindowWidth);
  ASSERT_EQ(first->height, kWindowHeight);
  ASSERT_TRUE(Await(window, "aside", 15s, crosshairAt(aside)))
      << "no resting crosshair centred on game pixel (" << aside.GameX() << ", " << aside.GameY() << "); see "
      << (scratch_ / "aside.ppm") << "\n"
      << gameOutput();
  // Else the mark could not be told from the ground it lands on.
  ASSERT_TRUE(Await(window, "before", 3s, [&](const Shot& s) {
    return !ShowsMark(s, e, aim.GameX(), aim.GameY(), nullptr);
  })) << "the mark is there before the shot";

  moveTo(aim);
  ASSERT_TRUE(Await(window, "aim", 3s, crosshairAt(aim)))
      << "the crosshair does not follow the pointer to game pixel (" << aim.GameX() << ", " << aim.GameY() << "); see "
      << (scratch_ / "aim.ppm");
  // A hit would throw sparks that may land on the mark; shoot at bare ground.
  ASSERT_TRUE(Await(window, "clear", 10s,
                    [&](const Shot& s) { return crosshairAt(aim)(s) && ClearAround(s, e, aim.GameX(), aim.GameY()); }))
      << "the aim point never clears; see " << (scratch_ / "clear.ppm");

  Xdotool({"click", "1"});
  // Once the recoil is over the crosshair rests on the aim point again, and
  // the mark shows wherever the crosshair lets it through (with the shipped
  // sheet nowhere: the resting crosshair covers the whole mark).
  EXPECT_TRUE(Await(
      window, "after", 3s,
      [&](const Shot& s) { return crosshairAt(aim)(s) && ShowsMark(s, e, aim.GameX(), aim.GameY(), &e.crosshair); }))
      << "see " << (scratch_ / "after.ppm");

  moveTo(aside);
  EXPECT_TRUE(
      Await(window, "mark", 3s,
            [&](const Shot& s) { return crosshairAt(aside)(s) && ShowsMark(s, e, aim.GameX(), aim.GameY(), nullptr); }))
      << "no shot mark centred on game pixel (" << aim.GameX() << ", " << aim.GameY() << "); see "
      << (scratch_ / "mark.ppm");

  // Only the press: the game may be gone, its window with it, before a
  // release could be sent.
  Xdotool({"keydown", "--window", window, "Escape"});
  const std::optional<int> status = game.Wait(5s);
  ASSERT_TRUE(status) << "Escape does not end the program\n" << gameOutput();
  EXPECT_EQ(*status, 0) << gameOutput();
}

// The window made larger under a pointer that stays still: the picture grows
// under it, and the crosshair goes to the game pixel the pointer is over now,
// not the one its old window point is over at the new scale.
TEST_F(DesktopGame, AWindowMadeLargerPutsTheCrosshairUnderTheStillPointer) {
  const std::filesystem::path data = scratch_ / "data";
  PutRangeSheet(data);
  std::string problem;
  const std::optional<Expected> expected = WorkOutExpected(data, "RANGE", problem);
  ASSERT_TRUE(expected) << problem;
  const Expected& e = *expected;
  EnvChanges env = XEnv();
  env["XDG_DATA_HOME"] = (scratch_ / "user").string();
  env["SDL_AUDIODRIVER"] = "dummy";
  ChildProcess game({POPRANGE_EXE, "--data", data.string(), "--scale", std::to_string(kScale), "--seed", "1", "RANGE"},
                    env, scratch_ / "game.out", scratch_ / "game.err");
  ASSERT_TRUE(game.Started());
  const std::string found =
      Xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(game.Pid()), "--class", "^poprange$"}, 10s);
  ASSERT_FALSE(found.empty()) << testing::ReadText(scratch_ / "game.err");
  const std::string window = found.substr(0, found.find('\n'));
  auto crosshairAt = [&e](int gameX, int gameY, int scale) {
    return [&e, gameX, gameY, scale](const Shot& shot) {
      return ShowsPicture(shot, e, e.crosshair, gameX - 16, gameY - 16, scale);
    };
  };

  // In the screen's corner the larger window is all on the screen.
  Xdotool({"windowmove", "--sync", window, "0", "0"});
  Xdotool({"mousemove", "--window", window, "300", "200"});
  ASSERT_TRUE(Await(window, "small", 15s, crosshairAt(150, 100, kScale)))
      << "no crosshair under the pointer; see " << (scratch_ / "small.ppm");
  // Three times the picture, filling the window from its corner, which stays.
  Xdotool({"windowsize", window, "960", "600"});
  EXPECT_TRUE(Await(window, "large", 5s, crosshairAt(100, 66, 3)))
      << "the crosshair is not under the still pointer at game pixel (100, 66); see " << (scratch_ / "large.ppm");

  Xdotool({"keydown", "--window", window, "Escape"});
  EXPECT_TRUE(game.Wait(5s)) << "Escape does not end the game";
}

TEST_F(DesktopGame, EveryKeyEndsAWaitForAKeyButShiftAndTheWindowsOwnKeysDoNot) {
  const std::filesystem::path data = scratch_ / "data";
  std::filesystem::create_directories(data / "gfx");
  EnvChanges env = XEnv();
  env["XDG_DATA_HOME"] = (scratch_ / "user").string();
  env["SDL_AUDIODRIVER"] = "dummy";
  const struct {
    const char* key;
    bool ends;
  } cases[] = {{"Tab", true},    {"F1", true},      {"Delete", true},   {"Up", true},
               {"ctrl+a", true}, {"KP_Home", true}, {"Shift_L", false}, {"F12", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The missing-sheet message waits for a key, as the rules say.
    ChildProcess game({POPRANGE_EXE, "--data", data.string(), "--scale", "1", "NOSUCH"}, env, scratch_ / "keys.out",
                      scratch_ / "keys.err");
    ASSERT_TRUE(game.Started());
    ASSERT_FALSE(Xdotool({"search", "--sync", "--onlyvisible", "--class", "^poprange$"}, 10s).empty())
        << testing::ReadText(scratch_ / "keys.err");
    // The message is up and waiting once standard error has it.
    for (int i = 0; i < 100 && testing::ReadText(scratch_ / "keys.err").find("NOSUCH") == std::string::npos; ++i)
      std::this_thread::sleep_for(50ms);
    const std::string found = Xdotool({"search", "--onlyvisible", "--class", "^poprange$"});
    const std::string window = found.substr(0, found.find('\n'));
    // Typed as a player types: into the window that has the focus.
    Xdotool({"windowfocus", "--sync", window});
    Xdotool({"key", c.key});
    std::optional<int> status = game.Wait(c.ends ? 5s : 1s);
    if (c.ends) {
      ASSERT_TRUE(status) << c.key << " does not end the wait";
      EXPECT_EQ(*status, 1);
    } else {
      EXPECT_FALSE(status) << c.key << " ended the wait";
      Xdotool({"key", "space"});
      status = game.Wait(5s);
      ASSERT_TRUE(status) << "space does not end the wait";
    }
  }
}

TEST_F(DesktopGame, AWaitSaysSoOverThePictureF12SaysWhereItWentAndAClickEndsIt) {
  const std::filesystem::path data = scratch_ / "data";
  std::filesystem::create_directories(data / "gfx");
  EnvChanges env = XEnv();
  env["XDG_DATA_HOME"] = (scratch_ / "user").string();
  env["SDL_AUDIODRIVER"] = "dummy";
  ChildProcess game({POPRANGE_EXE, "--data", data.string(), "--scale", "2", "NOSUCH"}, env, scratch_ / "wait.out",
                    scratch_ / "wait.err");
  ASSERT_TRUE(game.Started());
  const std::string found = Xdotool({"search", "--sync", "--onlyvisible", "--class", "^poprange$"}, 10s);
  ASSERT_FALSE(found.empty()) << testing::ReadText(scratch_ / "wait.err");
  const std::string window = found.substr(0, found.find('\n'));
  int waiting = 0;
  ASSERT_TRUE(Await(window, "notice", 5s, [&](const Shot& s) { return (waiting = InkPixels(s)) > 0; }))
      << "no notice in the window; see " << (scratch_ / "notice.ppm");

  Xdotool({"windowfocus", "--sync", window});
  Xdotool({"key", "F12"});
  const std::filesystem::path f12 = AwaitF12Picture();
  ASSERT_FALSE(f12.empty()) << "F12 wrote no picture\n" << testing::ReadText(scratch_ / "wait.err");
  const std::optional<Shot> own = ReadPng(f12);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->width, 640) << "the game's own picture is the text screen";
  EXPECT_EQ(InkPixels(*own), 0) << "the notice is the window's, not the game's picture";
  // Where the picture went is a longer line than the wait's.
  EXPECT_TRUE(Await(window, "f12", 3s, [&](const Shot& s) { return InkPixels(s) > waiting; }))
      << "the window does not say where F12 put the picture; see " << (scratch_ / "f12.ppm");

  EXPECT_FALSE(game.Wait(300ms)) << "F12 ended the wait";
  Xdotool({"mousemove", "--window", window, "100", "100"});
  Xdotool({"click", "1"});
  const std::optional<int> status = game.Wait(5s);
  ASSERT_TRUE(status) << "a click does not end the wait";
  EXPECT_EQ(*status, 1);
}

TEST_F(DesktopGame, WhenTheTimeIsUpTheWindowSaysSoUntilAClick) {
  const std::filesystem::path data = scratch_ / "data";
  testing::WriteTestSheet(data, "T");
  EnvChanges env = XEnv();
  env["XDG_DATA_HOME"] = (scratch_ / "user").string();
  env["SDL_AUDIODRIVER"] = "dummy";
  ChildProcess game({POPRANGE_EXE, "--data", data.string(), "--scale", "2", "--seed", "1", "T"}, env,
                    scratch_ / "title.out", scratch_ / "title.err");
  ASSERT_TRUE(game.Started());
  const std::string found = Xdotool({"search", "--sync", "--onlyvisible", "--class", "^poprange$"}, 10s);
  ASSERT_FALSE(found.empty()) << testing::ReadText(scratch_ / "title.err");
  const std::string window = found.substr(0, found.find('\n'));
  // The title as a desktop shows it (xdotool reads only the older name).
  auto title = [&] {
    const testing::ChildEnd run =
        RunToEnd({tools_["xprop"], "-id", window, "-notype", "_NET_WM_NAME"}, {.env = XEnv(), .timeout = 3s});
    const std::size_t open = run.out.find('"');
    return open == std::string::npos ? std::string() : run.out.substr(open + 1, run.out.rfind('"') - open - 1);
  };
  auto awaitTitle = [&](const std::string& want, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (title() != want && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(200ms);
    return title() == want;
  };
  // The whole 90 seconds of a game go by on the real clock.
  ASSERT_TRUE(awaitTitle("poprange \xE2\x80\x94 Time's up: click or press a key", 120s))
      << "no title for the wait after the game: \"" << title() << "\"\n"
      << testing::ReadText(scratch_ / "title.err");
  // The window shows more than the game's own picture of the moment.
  Xdotool({"windowfocus", "--sync", window});
  Xdotool({"key", "F12"});
  const std::filesystem::path f12 = AwaitF12Picture();
  ASSERT_FALSE(f12.empty()) << "F12 wrote no picture";
  const std::optional<Shot> own = ReadPng(f12);
  ASSERT_TRUE(own);
  EXPECT_EQ(InkPixels(*own), 0);
  // And the same at the window's scale, to share as it was seen.
  const std::optional<Shot> large = ReadPng(AwaitF12Picture(true));
  ASSERT_TRUE(large) << "F12 wrote no picture at the window's scale";
  ASSERT_EQ(large->width, 2 * own->width);
  ASSERT_EQ(large->height, 2 * own->height);
  for (int y = 0; y < large->height; ++y)
    for (int x = 0; x < large->width; ++x) ASSERT_EQ(large->At(x, y), own->At(x / 2, y / 2)) << x << ", " << y;
  const std::optional<Shot> shown = Screenshot(window, "time_up");
  ASSERT_TRUE(shown);
  EXPECT_GT(InkPixels(*shown), 0) << "no notice over the picture; see " << (scratch_ / "time_up.ppm");

  // A click counts at a wait once it is half a second old: shots still
  // fired as the time ran out end nothing.
  Xdotool({"mousemove", "--window", window, "160", "100"});
  std::this_thread::sleep_for(600ms);
  Xdotool({"click", "1"});
  EXPECT_TRUE(awaitTitle("poprange \xE2\x80\x94 Click or press a key to end", 5s) ||
              title() == "poprange \xE2\x80\x94 Type your name, then Enter")
      << "a click does not end the wait: the title is \"" << title() << "\"";
  Xdotool({"key", "Return"});  // the name entry, if a place was earned
  Xdotool({"key", "space"});
  std::optional<int> status = game.Wait(5s);
  if (!status) {
    Xdotool({"key", "space"});
    status = game.Wait(5s);
  }
  ASSERT_TRUE(status) << testing::ReadText(scratch_ / "title.err");
  EXPECT_EQ(*status, 0) << testing::ReadText(scratch_ / "title.err");
}

TEST_F(DesktopGame, ClosingTheWindowAtTheTimesUpWaitKeepsTheScore) {
  const std::filesystem::path data = scratch_ / "data";
  testing::WriteTestSheet(data, "T");
  // Rows 30 down to -60: a game that hits nothing, 0, takes the fifth place.
  std::filesystem::create_directories(data / "high");
  {
    std::ofstream table(data / "high" / "T.dat", std::ios::binary);
    for (int row = 0; row < 10; ++row)
      table << "OLD" << row << "\r\n" << (row < 4 ? " " : "") << 30 - 10 * row << " \r\n";
  }
  EnvChanges env = XEnv();
  env["XDG_DATA_HOME"] = (scratch_ / "user").string();
  env["SDL_AUDIODRIVER"] = "dummy";
  ChildProcess game({POPRANGE_EXE, "--data", data.string(), "--scale", "1", "--seed", "1", "T"}, env,
                    scratch_ / "close.out", scratch_ / "close.err");
  ASSERT_TRUE(game.Started());
  const std::string found = Xdotool({"search", "--sync", "--onlyvisible", "--class", "^poprange$"}, 10s);
  ASSERT_FALSE(found.empty()) << testing::ReadText(scratch_ / "close.err");
  const std::string window = found.substr(0, found.find('\n'));
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (Xdotool({"getwindowname", window}).find("time's up") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(200ms);
  const std::string python = testing::FindOnPath("python3");
  if (python.empty()) GTEST_SKIP() << "python3 sends the close message";
  const testing::ChildEnd closed =
      RunToEnd({python, std::string(POPRANGE_SOURCE_DIR) + "/tests/system/window/close_window.py", window},
               {.env = XEnv(), .timeout = 5s});
  ASSERT_EQ(closed.exitStatus, 0) << closed.err;
  const std::optional<int> status = game.Wait(10s);
  ASSERT_TRUE(status) << "the window does not close";
  EXPECT_EQ(*status, 0) << testing::ReadText(scratch_ / "close.err");
  const std::string table = testing::ReadText(data / "high" / "T.dat");
  EXPECT_NE(table.find("OLD3\r\n 0 \r\n\r\n 0 \r\n"), std::string::npos) << "the score, with no name:\n" << table;
  EXPECT_EQ(table.find("OLD9"), std::string::npos) << "the last row made room";
  EXPECT_TRUE(std::filesystem::exists(data / "high" / "recordings" / "T" / "5.rec"));
}

// Of the game pixels in the block from (left, top), how many the shot shows
// as the backdrop at `scale`, the picture filling the shot from its corner.
double BackdropShare(const Shot& shot, const Expected& e, int scale, int left, int top) {
  constexpr int kBlock = 40;
  int shown = 0;
  for (int y = top; y < top + kBlock; ++y)
    for (int x = left; x < left + kBlock; ++x)
      shown += shot.At(x * scale + scale / 2, y * scale + scale / 2) == e.colour[e.backdrop.At(x, y)] ? 1 : 0;
  return static_cast<double>(shown) / (kBlock * kBlock);
}

// A handheld's 1280 x 800 screen, on an X server with no window manager to
// make the window full screen: the picture is still the whole screen at 4x,
// through either way to the screen.
TEST_F(DesktopGame, FullScreenIsTheWholeScreenAt4xWithNoWindowManager) {
  const std::filesystem::path data = scratch_ / "data";
  PutRangeSheet(data);
  std::string problem;
  const std::optional<Expected> expected = WorkOutExpected(data, "RANGE", problem);
  ASSERT_TRUE(expected) << problem;
  std::filesystem::create_directories(scratch_ / "handheld");
  display_ = std::make_unique<testing::VirtualDisplay>(tools_["Xvfb"], scratch_ / "handheld", 1280, 800);
  if (display_->Display().empty()) GTEST_SKIP() << "Xvfb does not start: " << display_->Problem();
  EnvChanges env = XEnv();
  env["XDG_DATA_HOME"] = (scratch_ / "user").string();
  env["SDL_AUDIODRIVER"] = "dummy";
  for (const char* renderer : {"surface", "gpu"}) {
    SCOPED_TRACE(renderer);
    ChildProcess game(
        {POPRANGE_EXE, "--data", data.string(), "--fullscreen", "--seed", "1", "--renderer", renderer, "RANGE"}, env,
        scratch_ / "full.out", scratch_ / "full.err");
    ASSERT_TRUE(game.Started());
    ASSERT_FALSE(Xdotool({"search", "--sync", "--onlyvisible", "--class", "^poprange$"}, 10s).empty())
        << testing::ReadText(scratch_ / "full.err");
    // The screen's corners are the backdrop's, to its right and bottom edges,
    // but where a target passes (the panels cover the other two).
    const std::string shot = std::string("full-") + renderer;
    EXPECT_TRUE(Await("root", shot, 15s,
                      [&](const Shot& s) {
                        if (s.width != 1280 || s.height != 800) return false;
                        for (const auto [left, top] : {std::pair{280, 0}, {0, 160}, {220, 160}})
                          if (BackdropShare(s, *expected, 4, left, top) < 0.75) return false;
                        return true;
                      }))
        << "the screen is not the whole picture at 4x; see " << (scratch_ / (shot + ".ppm"));
    Xdotool({"key", "Escape"});
    const std::optional<int> status = game.Wait(5s);
    ASSERT_TRUE(status) << "Escape does not end the game";
  }
}

}  // namespace
}  // namespace poprange
