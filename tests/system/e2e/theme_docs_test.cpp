// Every command the theme pages give, run as written on a theme painted on
// the template: docs/themes.md, the README's theme section and the manual's
// examples of the kit. Each sheet a command makes plays the same game as the
// sheet it came from, frame for frame (the trace of every frame, the last
// picture), and a command the test does not know fails it, so the pages
// cannot give one that is not run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "test_support.hpp"
#include "themekit/theme_kit_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool IsKitCommand(const std::string& line) {
  for (const char* word : {"poprange", "convert ", "cp "})
    if (line.rfind(word, 0) == 0 || line.rfind(std::string("build/") + word, 0) == 0) return true;
  return line.find("from PIL import") != std::string::npos;
}

std::string Trimmed(std::string text) {
  // A shell comment after the command.
  if (const std::size_t hash = text.find("  #"); hash != std::string::npos) text.resize(hash);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

// The commands of a Markdown page: the lines of its sh blocks, each python
// block whole, "$ " lines of other blocks, and code spans that are commands;
// from the heading `from` on to the next heading of its level, when given.
std::vector<std::string> MarkdownCommands(const fs::path& page, const std::string& from = "") {
  std::istringstream lines(testing::ReadText(page));
  std::vector<std::string> found;
  std::string fence, python;
  bool inside = from.empty();
  for (std::string line; std::getline(lines, line);) {
    if (!from.empty() && fence.empty() && line.rfind("## ", 0) == 0) inside = line == from;
    if (!inside) continue;
    if (line.rfind("```", 0) == 0) {
      if (fence.empty()) {
        fence = line.size() > 3 ? line.substr(3) : "text";
      } else {
        if (fence == "python") found.push_back(python);
        fence.clear();
        python.clear();
      }
    } else if (fence == "sh") {
      if (!line.empty() && line[0] != '#') found.push_back(Trimmed(line));
    } else if (fence == "python") {
      python += line + "\n";
    } else if (!fence.empty()) {
      if (line.rfind("$ ", 0) == 0) found.push_back(line.substr(2));
    } else {
      for (std::size_t open = line.find('`'); open != std::string::npos; open = line.find('`', open + 1)) {
        const std::size_t close = line.find('`', open + 1);
        if (close == std::string::npos) break;
        const std::string span = line.substr(open + 1, close - open - 1);
        if (IsKitCommand(span)) found.push_back(span);
        open = close;
      }
    }
  }
  return found;
}

// The manual's examples of the kit: the command of each, and the commands
// its text names.
std::vector<std::string> ManualCommands() {
  std::istringstream lines(testing::ReadText(fs::path(POPRANGE_SOURCE_DIR) / "data" / "manual" / "poprange.txt"));
  std::vector<std::string> found;
  bool examples = false, kit = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("= ", 0) == 0) examples = line == "= EXAMPLES";
    if (!examples) continue;
    if (line.rfind(": ", 0) == 0) {
      const std::string command = line.substr(2);
      kit = command.find("-theme") != std::string::npos || command.find("-template") != std::string::npos ||
            command.find("--convert-sheet") != std::string::npos;
      if (kit) found.push_back(command);
      continue;
    }
    for (std::size_t open = line.find('`'); kit && open != std::string::npos; open = line.find('`', open + 1)) {
      const std::size_t close = line.find('`', open + 1);
      if (close == std::string::npos) break;
      const std::string span = line.substr(open + 1, close - open - 1);
      if (span.rfind("poprange ", 0) == 0) found.push_back(span);
      open = close;
    }
  }
  return found;
}

struct DocCommand {
  std::string text;
  // Sample sheets put in place first, by the names the command uses.
  std::vector<std::pair<const char*, const char*>> given;
  int status;
  const char* made;    // the sheet it writes, or "" when it writes none
  const char* source;  // the sample that sheet must play like
};

const std::string kPillowBlock =
    "from PIL import Image\n"
    "im = Image.open(\"gfx/RANGE.bmp\")          # mode \"P\", the sheet's own palette\n"
    "im.paste(Image.open(\"ghost.png\"), (33, 33))  # a picture in the same palette\n"
    "im.save(\"gfx/GHOST.png\")                  # or GHOST.bmp\n";

// The template is t.bmp; the others are PaintSample's.
const std::vector<DocCommand>& KnownCommands() {
  static const std::vector<DocCommand> commands = {
      {"build/poprange --make-template MYTHEME.bmp", {}, 0, "MYTHEME.bmp", "t.bmp"},
      {"build/poprange --check-theme MYTHEME.bmp", {{"MYTHEME.bmp", "painted.bmp"}}, 0, "", ""},
      {"cp MYTHEME.bmp gfx/ && build/poprange MYTHEME",
       {{"MYTHEME.bmp", "painted.bmp"}},
       0,
       "gfx/MYTHEME.bmp",
       "painted.bmp"},
      {"build/poprange NAME", {{"gfx/NAME.bmp", "painted.bmp"}}, 0, "gfx/NAME.bmp", "painted.bmp"},
      {"build/poprange --convert-sheet IN.bmp OUT.bmp", {{"IN.bmp", "true.bmp"}}, 0, "OUT.bmp", "painted.bmp"},
      {"convert painted.bmp BMP3:gfx/MYTHEME.bmp", {}, 0, "gfx/MYTHEME.bmp", "painted.bmp"},
      {"convert painted.bmp -compress none BMP3:gfx/MYTHEME.bmp", {}, 0, "gfx/MYTHEME.bmp", "painted.bmp"},
      {"build/poprange --convert-sheet painted.bmp gfx/MYTHEME.png", {}, 0, "gfx/MYTHEME.png", "painted.bmp"},
      {"convert painted.bmp PNG8:MENDED.png && build/poprange --convert-sheet MENDED.png gfx/MENDED.png",
       {},
       0,
       "gfx/MENDED.png",
       "painted.bmp"},
      {"build/poprange --check-theme MYTHEME.png", {{"MYTHEME.png", "painted.png"}}, 0, "", ""},
      {kPillowBlock, {{"gfx/RANGE.bmp", "painted.bmp"}, {"ghost.png", "ghost.png"}}, 0, "gfx/GHOST.png", "painted.bmp"},
      {"build/poprange --make-template NAME.bmp", {}, 0, "NAME.bmp", "t.bmp"},
      {"build/poprange --check-theme NAME.bmp", {{"NAME.bmp", "painted.bmp"}}, 0, "", ""},
      {"poprange --make-template MINE.bmp", {}, 0, "MINE.bmp", "t.bmp"},
      {"poprange --check-theme MINE.bmp", {{"MINE.bmp", "painted.bmp"}}, 0, "", ""},
      {"poprange mine", {{"gfx/MINE.bmp", "painted.bmp"}}, 0, "gfx/MINE.bmp", "painted.bmp"},
      {"poprange --convert-sheet MINE.png gfx/MINE.bmp",
       {{"MINE.png", "reversed.png"}},
       0,
       "gfx/MINE.bmp",
       "painted.bmp"},
  };
  return commands;
}

const fs::path kScript = fs::path(POPRANGE_SOURCE_DIR) / "docs" / "images" / "screenshot-script.txt";

// The game as a player runs it, without a window: a plain "poprange THEME"
// plays the screenshot script headless.
std::string AsRun(const std::string& command) {
  std::istringstream words(command);
  std::string out, word;
  bool game = false;
  std::vector<std::string> w;
  for (; words >> word;) w.push_back(word);
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i] == "poprange" || w[i] == "build/poprange") {
      out += std::string(POPRANGE_EXE) + " ";
      game = i + 2 == w.size() || (i + 2 < w.size() && w[i + 2] == "&&");
      if (game) out += "--headless --data . --script " + testing::Quoted(kScript) + " ";
      continue;
    }
    out += w[i] + " ";
  }
  return out;
}

struct Played {
  std::string trace, picture;
};

Played Play(const fs::path& sheet, const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir / "gfx");
  fs::copy_file(sheet, dir / "gfx" / ("SHEET" + sheet.extension().string()));
  const testing::ChildEnd run =
      testing::RunToEnd({POPRANGE_EXE, "--headless", "--data", dir.string(), "--script", kScript.string(), "--trace",
                         (dir / "trace.jsonl").string(), "--screenshot", (dir / "end.png").string(), "SHEET"},
                        {.timeout = 60s});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return {testing::ReadText(dir / "trace.jsonl"), testing::ReadText(dir / "end.png")};
}

TEST(ThemeDocs, EveryCommandRunsAndItsSheetPlaysLikeItsSource) {
  if (!testing::HavePillow()) GTEST_SKIP() << "/usr/bin/python3 with Pillow (python3-pil) is not installed";
  if (!testing::HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const fs::path root(POPRANGE_SOURCE_DIR);
  std::vector<std::string> documented = MarkdownCommands(root / "docs" / "themes.md");
  // The README's theme section plays the shipped themes too; its kit commands.
  for (const std::string& c : MarkdownCommands(root / "README.md", "## Themes"))
    if (c.find("-theme") != std::string::npos || c.find("-template") != std::string::npos ||
        c.find("-sheet") != std::string::npos)
      documented.push_back(c);
  for (const std::string& c : ManualCommands()) documented.push_back(c);
  std::set<std::string> known;
  for (const DocCommand& c : KnownCommands()) known.insert(c.text);
  for (const std::string& c : documented) EXPECT_TRUE(known.count(c)) << "a documented command no test runs:\n" << c;
  EXPECT_EQ(std::set<std::string>(documented.begin(), documented.end()).size(), known.size())
      << "the test runs commands the pages no longer give";

  const fs::path samples = testing::ScratchDir("theme_docs_samples");
  testing::PaintSample(samples);
  int n = 0;
  for (const DocCommand& c : KnownCommands()) {
    SCOPED_TRACE(c.text);
    const fs::path dir = testing::ScratchDir("theme_docs_" + std::to_string(n++));
    fs::create_directories(dir / "gfx");
    fs::copy_file(samples / "painted.bmp", dir / "painted.bmp");
    for (const auto& [name, sample] : c.given) fs::copy_file(samples / sample, dir / name);
    testing::CommandResult run;
    if (c.text == kPillowBlock) {
      { std::ofstream(dir / "snippet.py") << c.text; }
      run = testing::RunCommand("cd " + testing::Quoted(dir) + " && " + testing::kSystemPython + " snippet.py");
    } else {
      run = testing::RunCommand("cd " + testing::Quoted(dir) + " && " + AsRun(c.text));
    }
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), c.status) << run.output;
    if (*c.made == '\0') continue;
    ASSERT_TRUE(fs::exists(dir / c.made)) << run.output;
    const Played made = Play(dir / c.made, dir / "made");
    const Played source = Play(samples / c.source, dir / "source");
    EXPECT_FALSE(made.trace.empty());
    EXPECT_TRUE(made.trace == source.trace) << "the traces differ";
    EXPECT_TRUE(made.picture == source.picture) << "the last pictures differ";
  }
}

// The sh blocks of a page, each as its command lines in order.
std::vector<std::vector<std::string>> ShellBlocks(const fs::path& page) {
  std::istringstream lines(testing::ReadText(page));
  std::vector<std::vector<std::string>> blocks;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("```", 0) == 0) {
      inside = !inside && line == "```sh";
      if (inside) blocks.emplace_back();
    } else if (inside && !line.empty() && line[0] != '#') {
      blocks.back().push_back(Trimmed(line));
    }
  }
  return blocks;
}

// A reader runs a block's lines one after the other in one folder: each
// line must do its work there after the lines before it, not stop at a file
// an earlier line wrote. Findings (status 1) are what a reader expects of a
// sheet not yet painted; a refusal (status 2) is a block that does not run.
TEST(ThemeDocs, EachBlockRunsInOrderAsWritten) {
  if (!testing::HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const fs::path samples = testing::ScratchDir("theme_docs_block_samples");
  testing::PaintSample(samples);
  std::map<std::string, const DocCommand*> known;
  for (const DocCommand& c : KnownCommands()) known[c.text] = &c;
  int n = 0;
  for (const auto& block : ShellBlocks(fs::path(POPRANGE_SOURCE_DIR) / "docs" / "themes.md")) {
    const fs::path dir = testing::ScratchDir("theme_docs_block_" + std::to_string(n++));
    fs::create_directories(dir / "gfx");
    fs::copy_file(samples / "painted.bmp", dir / "painted.bmp");
    std::set<std::string> made;
    for (const std::string& line : block) {
      SCOPED_TRACE(line);
      ASSERT_TRUE(known.count(line)) << "a documented command no test runs";
      // What the reader brings along, unless a line before made it.
      for (const auto& [name, sample] : known[line]->given)
        if (!made.count(name) && !fs::exists(dir / name)) fs::copy_file(samples / sample, dir / name);
      const testing::CommandResult run = testing::RunCommand("cd " + testing::Quoted(dir) + " && " + AsRun(line));
      ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
      EXPECT_LE(WEXITSTATUS(run.status), 1) << run.output;
      if (*known[line]->made != '\0') made.insert(known[line]->made);
    }
  }
  EXPECT_GE(n, 4);
}

}  // namespace
}  // namespace poprange
