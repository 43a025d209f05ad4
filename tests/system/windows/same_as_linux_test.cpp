// The Windows build, unzipped into a folder named in letters outside ASCII
// and started under Wine from another folder, finds its data beside itself
// and plays the golden games to the native build's very files: trace,
// recording, last picture and the table with the games kept beside it.
// It needs the Windows build (the WindowsBuild test makes it) and Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/png_tools.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  const char* script;  // a golden game, or empty: a run without a script
  const char* theme;
  bool png = false;  // the sheet as GOLD.png
  // The missing sheet's help says how each system starts a theme (a
  // launcher, a command line): that picture is each one's own.
  bool samePicture = true;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

void WriteSheet(const fs::path& dataDir, bool png) {
  if (!png) return testing::WriteTestSheet(dataDir, "GOLD");
  const auto sheet = testing::IndexedPicture(320, 200, testing::TestSheetPixels(), testing::TestSheetPalette());
  fs::create_directories(dataDir / "gfx");
  testing::WriteAll(dataDir / "gfx" / "GOLD.png", testing::EncodePng(sheet, {.interlaced = true}));
}

// Every file under dir by its path there, with its bytes.
std::map<std::string, std::string> FilesUnder(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).generic_string()] = testing::ReadText(e.path());
  return files;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class SameAsLinux : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!fs::exists(kZip)) GTEST_SKIP() << "no Windows build at " << kZip << " (MinGW-w64 or Wine missing?)";
  }

  // The outputs go into out/, the game's own files wherever it keeps them.
  std::vector<std::string> Arguments(const fs::path& out) const {
    const Case& c = GetParam();
    std::vector<std::string> args{"--headless"};
    if (*c.script != '\0') args.insert(args.end(), {"--script", (testing::GoldenDir() / c.script).string()});
    for (const char* a : {"--trace", "trace.jsonl", "--record", "recording.txt", "--screenshot", "last.png"})
      args.push_back(*a == '-' ? std::string(a) : (out / a).string());
    args.push_back(c.theme);
    return args;
  }

  const fs::path kZip = fs::path(POPRANGE_WINDOWS_BUILD) / ("poprange-" POPRANGE_VERSION "-windows-x64.zip");
};

TEST_P(SameAsLinux, TheUnzippedGameWritesTheNativeFilesByteForByte) {
  const fs::path dir = testing::ScratchDir(std::string("windows_same_") + GetParam().name);
  // Native: the data named by --data.
  const fs::path native = dir / "native";
  WriteSheet(native, GetParam().png);
  std::vector<std::string> argv{POPRANGE_EXE, "--data", native.string()};
  for (const std::string& a : Arguments(native)) argv.push_back(a);
  const testing::ChildEnd native_run = testing::RunToEnd(argv);

  // Windows: unzipped under a name no ANSI code page spells whole, started
  // from elsewhere, with nothing said of where its data is.
  const fs::path home = dir / "Jürgen Ørsted ĳ";
  fs::create_directories(home);
  ASSERT_EQ(testing::RunToEnd({POPRANGE_CMAKE, "-E", "tar", "xf", kZip.string()}, {.dir = home.string()}).exitStatus,
            0);
  const fs::path unzipped = home / ("poprange-" POPRANGE_VERSION);
  WriteSheet(unzipped, GetParam().png);
  fs::create_directories(dir / "elsewhere");
  argv = {POPRANGE_WINE_RUN, (unzipped / "poprange.exe").string()};
  for (const std::string& a : Arguments(unzipped)) argv.push_back(a);
  const testing::ChildEnd windows = testing::RunToEnd(
      argv, {.env = {{"WINEPREFIX", POPRANGE_WINDOWS_BUILD "/wine"}}, .dir = (dir / "elsewhere").string()});

  ASSERT_FALSE(windows.hung);
  EXPECT_EQ(windows.exitStatus, native_run.exitStatus) << windows.err;
  // Later lines may name the folders, which differ.
  EXPECT_EQ(FirstLine(windows.err), FirstLine(native_run.err));
  for (const char* output : {"trace.jsonl", "recording.txt", "last.png"}) {
    const std::string want = testing::ReadText(native / output);
    EXPECT_EQ(fs::exists(unzipped / output), fs::exists(native / output)) << output;
    if (!GetParam().samePicture && std::string(output) == "last.png") continue;
    // Compared as sizes and a flag, not as text: a failing PNG would flood the log.
    EXPECT_EQ(testing::ReadText(unzipped / output).size(), want.size()) << output;
    EXPECT_TRUE(testing::ReadText(unzipped / output) == want) << output << " differs";
  }
  EXPECT_TRUE(FilesUnder(unzipped / "high") == FilesUnder(native / "high")) << "the tables or kept games differ";
  EXPECT_EQ(FilesUnder(dir / "elsewhere").size(), 0u) << "the current folder took a file";
}

INSTANTIATE_TEST_SUITE_P(WindowsUnderWine, SameAsLinux,
                         ::testing::Values(Case{"missed", "missed.txt", "GOLD"}, Case{"busy", "busy.txt", "GOLD"},
                                           Case{"place", "place.txt", "GOLD"},
                                           Case{"png_sheet", "busy.txt", "GOLD", true},
                                           // No sheet: the message on the 640 x 480 text screen.
                                           Case{"missing", "", "NOSUCH", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A table is saved under the non-ASCII folder when the game is asked to by
// the command line's own letters, and the file is named in them.
TEST(WindowsPaths, ANameOutsideAsciiOnTheCommandLineIsTheFilesName) {
  const fs::path zip = fs::path(POPRANGE_WINDOWS_BUILD) / ("poprange-" POPRANGE_VERSION "-windows-x64.zip");
  if (!fs::exists(zip)) GTEST_SKIP() << "no Windows build at " << zip;
  const fs::path dir = testing::ScratchDir("windows_names");
  const fs::path data = dir / "Ärger Δ";
  testing::WriteTestSheet(data, "GOLD");
  const fs::path trace = dir / "трасса ü.jsonl";
  const std::string exe = std::string(POPRANGE_WINDOWS_BUILD) + "/poprange.exe";
  const testing::ChildEnd run =
      testing::RunToEnd({POPRANGE_WINE_RUN, exe, "--headless", "--data", data.string(), "--script",
                         (testing::GoldenDir() / "missed.txt").string(), "--trace", trace.string(), "GOLD"},
                        {.env = {{"WINEPREFIX", POPRANGE_WINDOWS_BUILD "/wine"}}});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(fs::exists(trace)) << run.err;
  EXPECT_TRUE(fs::exists(data / "high" / "GOLD.dat")) << run.err;
}

// The build has no HTTP client: its help offers no game for a board, and
// the options, given anyway, say why they do nothing.
TEST(WindowsProgram, OffersNoBoardItCannotReach) {
  const std::string exe = std::string(POPRANGE_WINDOWS_BUILD) + "/poprange.exe";
  if (!fs::exists(exe)) GTEST_SKIP() << "no Windows build at " << exe;
  const testing::RunSetup wine{.env = {{"WINEPREFIX", POPRANGE_WINDOWS_BUILD "/wine"}}};
  const testing::ChildEnd help = testing::RunToEnd({POPRANGE_WINE_RUN, exe, "--help"}, wine);
  EXPECT_EQ(help.exitStatus, 0) << help.err;
  EXPECT_NE(help.out.find("  --verify"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("--send"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("--board"), std::string::npos) << help.out;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--send", "http://127.0.0.1:1/", "game.rec"}, {"--headless", "--board", "http://127.0.0.1:1/", "GOLD"}}) {
    std::vector<std::string> argv = {POPRANGE_WINE_RUN, exe};
    argv.insert(argv.end(), args.begin(), args.end());
    const testing::ChildEnd run = testing::RunToEnd(argv, wine);
    EXPECT_EQ(run.exitStatus, 2) << args[0];
    EXPECT_NE(run.err.find("is not in this build"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace poprange

namespace poprange {
namespace {

// The types in a program's resource directory: 3 an icon, 14 a group of
// icons, 16 the version information.
std::vector<uint32_t> ResourceTypes(const std::string& exe) {
  const std::string f = testing::ReadText(exe);
  auto u16 = [&](std::size_t at) { return static_cast<uint32_t>(uint8_t(f.at(at)) | uint8_t(f.at(at + 1)) << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  const std::size_t pe = u32(0x3c), sections = u16(pe + 6), optional = u16(pe + 20);
  std::vector<uint32_t> types;
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t s = pe + 24 + optional + 40 * i;
    if (f.compare(s, 5, ".rsrc") != 0) continue;
    const std::size_t dir = u32(s + 20);
    const std::size_t entries = u16(dir + 12) + u16(dir + 14);
    for (std::size_t e = 0; e < entries; ++e) types.push_back(u32(dir + 16 + 8 * e));
  }
  return types;
}

TEST(WindowsProgram, HasItsIconAndVersionForExplorer) {
  const std::vector<uint32_t> types = ResourceTypes(POPRANGE_WINDOWS_BUILD "/poprange.exe");
  for (const uint32_t type : {3u, 14u, 16u})
    EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << "resource type " << type;
  // The version as Explorer shows it, in UTF-16.
  const std::string exe = testing::ReadText(POPRANGE_WINDOWS_BUILD "/poprange.exe");
  std::string version;
  for (const char c : std::string(POPRANGE_VERSION)) version += std::string{c, '\0'};
  EXPECT_NE(exe.find(version), std::string::npos);
}

}  // namespace
}  // namespace poprange
