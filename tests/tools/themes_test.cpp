// The shipped sheets and the compiler that makes them from their sources.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/image.hpp"
#include "graphics/sheet_loader.hpp"
#include "machine/display.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = POPRANGE_SOURCE_DIR;

// A file that cannot be opened gives an empty vector, not an error; ReadSheet then reports it as 0
// bytes long.
std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Binary mode keeps line ends as they are in the file, which matters to the menu entry test
// because it searches for text with \n in it.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs themec on its arguments; the exit status, with its messages in err.
// Started straight, its standard error read from a pipe of this run's own:
// no shell and no file, which under Wine meant cmd.exe, its redirection and
// one file shared by every run.
int RunThemec(const std::vector<std::string>& args, std::string& err) {
#ifdef POPRANGE_THEMEC
  // The program's own path goes first, then its arguments.
  std::vector<std::string> argv{POPRANGE_THEMEC};
  argv.insert(argv.end(), args.begin(), args.end());
  const testing::ChildEnd run = testing::RunToEnd(argv);
  err = run.err;
  if (run.hung) err += "\nthemec did not end in time";
  // A run that hangs gives -1, so it can never pass for a success; the line added to err tells it
  // apart from an ordinary failure.
  return run.hung ? -1 : run.exitStatus;
#else
  (void)args;
  err = "themec was not built";
  return -1;
#endif
}

// The compiler is built beside the tests unless the tools are left out.
#ifdef POPRANGE_THEMEC
#define SKIP_WITHOUT_THEMEC()
#else
// A macro and not a function, because GTEST_SKIP returns from the function it stands in. It must
// be used directly in a test's body.
#define SKIP_WITHOUT_THEMEC() GTEST_SKIP() << "themec was not built"
#endif

// A sheet as the game loads it: its pixels and the palette it sets.
struct Sheet {
  std::vector<uint8_t> pixels;  // 320 x 200, top row first
  Palette palette{};            // 6 bits a component, as shown
  // There is no bounds check: x must be 0 to 319 and y 0 to 199.
  uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * 320 + x)]; }
  // Brightness as shown, 0..1.
  double Luma(uint8_t index) const {
    // The weights add up to 1 and a component is at most 63, so white gives 1.0 and black 0.
    const Rgb6& c = palette[index];
    return (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) / 63.0;
  }
};

// Checks the file's layout first and then loads it with the game's own loader, so the tests see
// the pixels and the palette the game would set. On failure the result is empty and why completes
// a sentence that starts with the path.
std::optional<Sheet> ReadSheet(const fs::path& path, std::string& why) {
  const std::vector<uint8_t> b = ReadBytes(path);
  // Reads n bytes, at most 4, lowest byte first: 36 04 00 00 (hex) gives 0x436 = 1078.
  auto le = [&](std::size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
  };
  // The layout the original game reads blindly: pixels at 1078, no padding.
  if (b.size() != 1078 + 64000) {
    why = "is " + std::to_string(b.size()) + " bytes, a 320 x 200 sheet is 65078";
    return std::nullopt;
  }
  // In order: where the pixels start, the info header's size, width, height, bits per pixel and
  // compression. Asking for a height of exactly 200 also rules out rows stored top first, which a
  // BMP marks with a negative height.
  if (le(10, 4) != 1078 || le(14, 4) != 40 || le(18, 4) != 320 || le(22, 4) != 200 || le(28, 2) != 8 ||
      le(30, 4) != 0) {
    why = "is not an uncompressed 320 x 200 BMP with 8 bits per pixel, the 40-byte header and 256 colours";
    return std::nullopt;
  }
  Display display;
  auto screen = std::make_unique<ScreenImage>();
  const SheetReport report = LoadSheetBytes(display, *screen, b, 0, 0);
  if (!report.usable) {
    why = report.reason;
    return std::nullopt;
  }
  Sheet s;
  // The pixels follow a short header in the screen image, which is skipped here.
  s.pixels.assign(screen->Bytes() + kScreenPixelOffset, screen->Bytes() + kScreenPixelOffset + 64000);
  s.palette = display.palette;
  return s;
}

// The 32 x 32 pictures, by their place on the sheet.
using Mask = std::set<std::pair<int, int>>;
// The opaque pixels of one picture, counted from its own top-left corner. This makes masks of
// pictures from different places on the sheet directly comparable.
Mask Opaque(const Sheet& s, int left, int top, int w, int h) {
  Mask m;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (s.At(left + x, top + y) != 0) m.insert({x, y});
    }
  }
  return m;
}
// Pictures are 32 wide with a gap of one pixel, so slot 8 starts at column 264.
Mask Tile(const Sheet& s, int slot) { return Opaque(s, 33 * slot, 0, 32, 32); }
Mask Target(const Sheet& s, int slot) { return Opaque(s, 33 * slot, 33, 32, 32); }

class ShippedSheet : public ::testing::TestWithParam<const char*> {
 protected:
  // A fatal failure here keeps the test body from running, which is why the tests can use *sheet_
  // without checking it.
  void SetUp() override {
    path_ = kSource / "gfx" / (std::string(GetParam()) + ".bmp");
    ASSERT_TRUE(fs::exists(path_)) << path_ << " is missing";
    std::string why;
    sheet_ = ReadSheet(path_, why);
    ASSERT_TRUE(sheet_) << path_ << " " << why;
  }
  fs::path path_;
  std::optional<Sheet> sheet_;
};

TEST_P(ShippedSheet, IsWhatItsSourcesCompileTo) {
  SKIP_WITHOUT_THEMEC();
  // The theme's name is part of the folder, so the three runs do not write to the same place.
  const fs::path scratch = testing::ScratchDir(std::string("theme-") + GetParam());
  const fs::path compiled = scratch / "sheet.bmp";
  std::string err;
  ASSERT_EQ(RunThemec({(kSource / "themes" / GetParam()).string(), compiled.string()}, err), 0) << err;
  // Compared inside EXPECT_TRUE so that a failure prints the advice below and not the bytes of
  // both files.
  EXPECT_TRUE(ReadBytes(compiled) == ReadBytes(path_))
      << path_ << " differs from what themes/" << GetParam()
      << " compiles to; run `cmake --build <build> --target update_themes` and commit gfx/";
}

TEST_P(ShippedSheet, TextColoursReadOnBlack) {
  const Sheet& s = *sheet_;
  const uint8_t swatch = s.At(166, 75);
  ASSERT_NE(swatch, 0) << "the text colour would be the transparent index";
  // For a grey the limit falls between 34 and 35 of 63: 34 gives 0.54 and fails, 35 gives 0.556
  // and passes.
  EXPECT_GT(s.Luma(swatch), 0.55) << "the score table is this colour on black";
  EXPECT_GT(s.Luma(15), 0.55) << "\"Loading.....\" is drawn in entry 15 before the swatch is read";
}

TEST_P(ShippedSheet, EveryTargetFrameStaysInsideTheOneShotsAreTestedOn) {
  const Sheet& s = *sheet_;
  const Mask first = Target(s, 0);
  // Every later frame is measured against this mask, so it has to be a real shape first. A full
  // tile would be 1024 pixels.
  EXPECT_GT(first.size(), 300u) << "target 0 decides every hit, so it is the whole target";
  for (int frame = 1; frame <= 8; ++frame) {
    const Mask m = Target(s, frame);
    EXPECT_FALSE(m.empty()) << "target " << frame;
    int outside = 0;
    // Counted over the whole frame, so a bad frame gives one failure with its number of stray
    // pixels.
    for (const auto& p : m) outside += first.count(p) ? 0 : 1;
    EXPECT_EQ(outside, 0) << "target " << frame << " shows pixels a shot there would miss";
  }
}

TEST_P(ShippedSheet, CrosshairsAreCentredOnTheAimPoint) {
  const Sheet& s = *sheet_;
  for (int slot = 6; slot <= 8; ++slot) {
    const Mask m = Tile(s, slot);
    // An empty mask would pass the mirror check below without testing anything.
    ASSERT_FALSE(m.empty()) << "crosshair in tile " << slot;
    for (const auto& [x, y] : m) {
      // Left-right and top-bottom symmetry are both required. Column 1 pairs with 31 and 16 with
      // itself, while column 0 would pair with 32, outside the tile; so an opaque pixel in row 0
      // or column 0 always fails.
      EXPECT_TRUE(m.count({32 - x, y}) && m.count({x, 32 - y}))
          << "tile " << slot << ": (" << x << ", " << y << ") has no mirror image about (16, 16)";
    }
  }
}

TEST_P(ShippedSheet, GroundCoversItsCellsAndDecorationsStaySparse) {
  const Sheet& s = *sheet_;
  for (int slot = 0; slot < 3; ++slot) {
    // 1024 is 32 x 32, every pixel opaque.
    EXPECT_EQ(Tile(s, slot).size(), 1024u) << "ground tile " << slot << " has holes";
  }
  for (int slot = 3; slot < 6; ++slot) {
    const std::size_t n = Tile(s, slot).size();
    EXPECT_GT(n, 0u) << "decoration " << slot;
    // 128 pixels is an eighth of the tile.
    EXPECT_LE(n, 128u) << "decoration " << slot << " is scattered 1000 times and would bury the ground";
  }
}

// Digit d's ink against what lies under it with its left edge at (atX, atY):
// the contrast of each inked pixel is added up and counted.
void AddDigitContrast(const Sheet& s, int d, int atX, int atY, double& contrast, int& inked, bool& opaque) {
  // Both the digit and the panel are read from the sheet, with digits 9 columns apart from column
  // 166. The totals are added to, never reset, so the caller can sum several places before it
  // takes the average.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t ink = s.At(166 + 9 * d + x, 66 + y);
      const uint8_t under = s.At(atX + x, atY + y);
      // Tested before blank digit pixels are skipped, so the panel must be opaque under the whole
      // 8 x 8 cell and not just under the ink.
      if (under == 0) opaque = false;
      if (ink == 0) continue;
      contrast += std::abs(s.Luma(ink) - s.Luma(under));
      ++inked;
    }
  }
}

TEST_P(ShippedSheet, DigitsStandOutOnThePanelFieldsWhereTheyAreDrawn) {
  const Sheet& s = *sheet_;
  struct Field {
    const char* what;
    int panelX, panelY;  // the panel's place on the sheet
    int x, y, digits;    // the first digit's left edge on the panel
  };
  // The five score digits end at column 1 + 9 x 4 + 7 = 44 of a panel 48 wide. A second multiplier
  // digit would cover columns 42 to 49, past the last column, 47.
  const Field fields[] = {
      {"seconds", 0, 66, 7, 8, 2},
      {"score", 117, 66, 1, 14, 5},
      {"multiplier", 117, 66, 33, 35, 1},  // a second digit runs off the panel
  };
  for (const Field& f : fields) {
    // Each digit is tried in all places of the field at once, and its contrast is averaged over
    // them.
    for (int d = 0; d < 10; ++d) {
      double contrast = 0;
      int n = 0;
      bool opaque = true;
      for (int k = 0; k < f.digits; ++k)
        AddDigitContrast(s, d, f.panelX + f.x + 9 * k, f.panelY + f.y, contrast, n, opaque);
      ASSERT_TRUE(opaque) << f.what << ": the panel is transparent under a digit";
      // Also keeps the division below from being by zero.
      ASSERT_GT(n, 0) << "digit " << d << " is empty";
      EXPECT_GT(contrast / n, 0.3) << "digit " << d << " is hard to read on the " << f.what << " field";
    }
  }
}

TEST_P(ShippedSheet, ShellsMarksAndSparksAreDrawn) {
  const Sheet& s = *sheet_;
  // Two rows of three: slot 4 is at column 99 + 6 x 1 = 105, row 92.
  for (int slot = 0; slot < 6; ++slot) {
    EXPECT_FALSE(Opaque(s, 99 + 6 * (slot % 3), slot < 3 ? 66 : 92, 5, 25).empty()) << "shell " << slot;
  }
  // Stops at slot 6; the eighth spark on the sheet is not required to have a picture.
  for (int slot = 0; slot < 7; ++slot) {
    EXPECT_FALSE(Opaque(s, 297 + 6 * (slot % 4), slot < 4 ? 0 : 6, 5, 5).empty()) << "spark " << slot;
  }
}

// A new theme has to be added here to get the checks above. The next test reads the folders, so it
// notices a sheet or source without its partner but not a name left out of this list.
INSTANTIATE_TEST_SUITE_P(Themes, ShippedSheet, ::testing::Values("RANGE", "NIGHT", "WINTER"));

TEST(ShippedSheets, EachHasItsSourcesAndEachSourceItsSheet) {
  std::set<std::string> sheets, sources;
  for (const auto& e : fs::directory_iterator(kSource / "gfx")) {
    if (e.path().extension() == ".bmp") sheets.insert(e.path().stem().string());
  }
  for (const auto& e : fs::directory_iterator(kSource / "themes")) {
    // Only a folder with a palette.txt counts as a theme's source.
    if (fs::exists(e.path() / "palette.txt")) sources.insert(e.path().filename().string());
  }
  EXPECT_EQ(sheets, sources) << "gfx/NAME.bmp and themes/NAME/ come in pairs";
  EXPECT_TRUE(sheets.count("RANGE")) << "the default theme";
}

// --- the compiler ------------------------------------------------------------

struct Picture {
  // Also the name between the brackets in art.txt, so it must match what the compiler accepts.
  const char* label;
  int w, h;
  int sheetX, sheetY;  // where the game cuts it
};

// One of each kind, and the last of each kind where they differ.
constexpr Picture kPictures[] = {
    {"ground 0", 32, 32, 0, 0},       {"ground 1", 32, 32, 33, 0},      {"ground 2", 32, 32, 66, 0},
    {"decoration 0", 32, 32, 99, 0},  {"decoration 1", 32, 32, 132, 0}, {"decoration 2", 32, 32, 165, 0},
    {"crosshair 0", 32, 32, 198, 0},  {"crosshair 1", 32, 32, 231, 0},  {"crosshair 2", 32, 32, 264, 0},
    {"target 0", 32, 32, 0, 33},      {"target 1", 32, 32, 33, 33},     {"target 2", 32, 32, 66, 33},
    {"target 3", 32, 32, 99, 33},     {"target 4", 32, 32, 132, 33},    {"target 5", 32, 32, 165, 33},
    {"target 6", 32, 32, 198, 33},    {"target 7", 32, 32, 231, 33},    {"target 8", 32, 32, 264, 33},
    {"spark 0", 5, 5, 297, 0},        {"spark 1", 5, 5, 303, 0},        {"spark 2", 5, 5, 309, 0},
    {"spark 3", 5, 5, 315, 0},        {"spark 4", 5, 5, 297, 6},        {"spark 5", 5, 5, 303, 6},
    {"spark 6", 5, 5, 309, 6},        {"spark 7", 5, 5, 315, 6},        {"shell 0", 5, 25, 99, 66},
    {"shell 1", 5, 25, 105, 66},      {"shell 2", 5, 25, 111, 66},      {"shell 3", 5, 25, 99, 92},
    {"shell 4", 5, 25, 105, 92},      {"shell 5", 5, 25, 111, 92},      {"ammo-panel", 98, 48, 0, 66},
    {"score-panel", 48, 48, 117, 66}, {"digit 0", 8, 8, 166, 66},       {"digit 1", 8, 8, 175, 66},
    {"digit 2", 8, 8, 184, 66},       {"digit 3", 8, 8, 193, 66},       {"digit 4", 8, 8, 202, 66},
    {"digit 5", 8, 8, 211, 66},       {"digit 6", 8, 8, 220, 66},       {"digit 7", 8, 8, 229, 66},
    {"digit 8", 8, 8, 238, 66},       {"digit 9", 8, 8, 247, 66},
};

constexpr const char* kPalette =
    "# a test theme\n"
    ".  0  #000000  clear\n"
    "a 20  #102030  fill\n"
    "b 21  #FFFFFF  corner\n"
    "swatch b\n";

// A picture filled with 'a', its top-left pixel 'b'.
std::string Block(const Picture& p) {
  std::string art = "\n[" + std::string(p.label) + "] filled\n";
  for (int y = 0; y < p.h; ++y)
    art += (y == 0 ? "b" : "a") + std::string(static_cast<std::size_t>(p.w - 1), 'a') + "\n";
  return art;
}

// With the default, an empty skip, no label matches and every picture is drawn.
std::string ArtFor(const std::string& skip = "") {
  std::string art = "# every picture\n";
  for (const Picture& p : kPictures) {
    if (p.label != skip) art += Block(p);
  }
  return art;
}

void WriteTheme(const fs::path& dir, const std::string& palette, const std::string& art) {
  fs::create_directories(dir);
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // before the compiler starts.
  std::ofstream(dir / "palette.txt", std::ios::binary) << palette;
  std::ofstream(dir / "art.txt", std::ios::binary) << art;
}

// Changes the first match only, and returns the text unchanged when there is none.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// The menu entry starts the default theme, and its right-click menu each
// shipped one.
TEST(ShippedSheets, TheMenuEntryHasAnActionForEachTheme) {
  const std::string entry = ReadText(kSource / "data" / "poprange.desktop");
  std::set<std::string> themes;
  for (const auto& e : fs::directory_iterator(kSource / "themes"))
    if (e.is_directory()) themes.insert(e.path().filename().string());
  ASSERT_FALSE(themes.empty());
  std::string actions;
  for (const std::string& t : themes) {
    std::string id = t;
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only shown when the count of listed actions is wrong.
    actions += id + ";";
    // The id is in lower case but the name and the argument are not: RANGE needs [Desktop Action
    // range] with Name=Play RANGE and Exec=poprange RANGE, on three lines in a row.
    EXPECT_NE(entry.find("[Desktop Action " + id + "]\nName=Play " + t + "\nExec=poprange " + t + "\n"),
              std::string::npos)
        << t;
  }
  EXPECT_NE(entry.find("\nActions="), std::string::npos);
  std::set<std::string> listed;
  std::istringstream line(entry.substr(entry.find("\nActions=") + 9));
  // The stream runs on to the end of the file. The list ends with a semicolon, so the piece after
  // the last id starts with a line break, and that ends the loop.
  for (std::string id; std::getline(line, id, ';') && !id.empty() && id[0] != '\n';) listed.insert(id);
  EXPECT_EQ(listed.size(), themes.size()) << actions;
  // The validator is optional: where it cannot be run, this check is left out.
  if (std::system("desktop-file-validate --help >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + (kSource / "data" / "poprange.desktop").string() + "'").c_str()),
              0);
  }
}

TEST(ThemeCompiler, PutsEachPictureWhereTheGameCutsIt) {
  SKIP_WITHOUT_THEMEC();
  const fs::path scratch = testing::ScratchDir("themec-layout");
  WriteTheme(scratch / "T", kPalette, ArtFor());
  std::string err;
  ASSERT_EQ(RunThemec({(scratch / "T").string(), (scratch / "T.bmp").string()}, err), 0) << err;
  std::string why;
  const auto sheet = ReadSheet(scratch / "T.bmp", why);
  ASSERT_TRUE(sheet) << why;

  int painted = 0;
  for (const Picture& p : kPictures) {
    // The corner pixel differs from the rest, so a picture that is shifted or turned upside down
    // shows up.
    EXPECT_EQ(sheet->At(p.sheetX, p.sheetY), 21) << p.label << " top-left";
    EXPECT_EQ(sheet->At(p.sheetX + p.w - 1, p.sheetY + p.h - 1), 20) << p.label << " bottom-right";
    painted += p.w * p.h;
  }
  EXPECT_EQ(sheet->At(166, 75), 21) << "the swatch";
  int nonZero = 0;
  for (uint8_t px : sheet->pixels) nonZero += px != 0;
  // The pictures cover 27030 pixels, and the swatch lies outside them all, which makes 27031. Two
  // pictures that overlapped would bring the count below that, a stray pixel above it.
  EXPECT_EQ(nonZero, painted + 1) << "gaps and the free area stay transparent";
  // The sheet gives 8 bits a component and the game's palette keeps 6, so the three values become
  // 4, 8 and 12.
  EXPECT_EQ(sheet->palette[20].r, 0x10 / 4);
  EXPECT_EQ(sheet->palette[20].g, 0x20 / 4);
  EXPECT_EQ(sheet->palette[20].b, 0x30 / 4);
}

TEST(ThemeCompiler, NamesTheFileAndTheProblemInBrokenSources) {
  SKIP_WITHOUT_THEMEC();
  const std::string art = ArtFor();
  const std::string groundRow = "b" + std::string(31, 'a') + "\n";
  struct Case {
    const char* what;
    std::string palette, art;
    const char* message;
  };
  // Each case breaks one thing and leaves the other source whole. In the messages lines count from
  // 1, but rows and columns from 0: in the first case z is the second character and is reported as
  // column 1.
  const Case cases[] = {
      {"a key the palette lacks", kPalette, Replace(art, groundRow, "bz" + std::string(30, 'a') + "\n"),
       "art.txt:4: column 1 of [ground 0]: the key 'z' is not in palette.txt"},
      {"a short row", kPalette, Replace(art, groundRow, std::string(31, 'a') + "\n"),
       "art.txt:4: row 0 of [ground 0] is 31 characters wide, it needs 32"},
      {"a missing row", kPalette, Replace(art, groundRow, ""), "art.txt:3: [ground 0] has 31 rows, it needs 32"},
      {"a picture left out", kPalette, ArtFor("digit 9"), "no art for digit 9"},
      {"a picture drawn twice", kPalette, art + Block({"digit 3", 8, 8, 0, 0}), "[digit 3] is drawn a second time"},
      {"a picture that does not exist", kPalette, art + "\n[tree 0]\n", "no picture is called \"tree\""},
      {"a number out of range", kPalette, art + "\n[shell 6]\n", "[shell n] needs n from 0 to 5"},
      {"a transparent swatch", Replace(kPalette, "swatch b", "swatch ."), art, "the swatch is index 0"},
      {"no swatch", Replace(kPalette, "swatch b\n", ""), art, "no \"swatch K\" line"},
      {"a bad colour", Replace(kPalette, "#102030", "#10203"), art, "palette.txt:3: the colour \"#10203\""},
      {"an index used twice", Replace(kPalette, "b 21", "b 20"), art, "palette.txt:4: the index 20 is given twice"},
  };
  const fs::path scratch = testing::ScratchDir("themec-errors");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch / ("T" + std::to_string(n));
    // The number goes up only after both paths are built. Each case has its own folder and output,
    // so a sheet left by one case cannot fail the next.
    const fs::path out = scratch / ("T" + std::to_string(n++) + ".bmp");
    WriteTheme(dir, c.palette, c.art);
    std::string err;
    EXPECT_NE(RunThemec({dir.string(), out.string()}, err), 0);
    // A part of the output is enough, so the path printed before the file's name does not matter.
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(out)) << "nothing is written from broken sources";
  }
}

}  // namespace
}  // namespace poprange
