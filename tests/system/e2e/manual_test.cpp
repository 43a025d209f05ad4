// The manual page, --help and the README tell one story about the options,
// and the one the parser acts on; the page itself is good roff.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using namespace std::chrono_literals;

// Checks the option lists in the --help output, the manual page and the README against each other
// and against ParseOptions, then runs the real binary to see that documented exit statuses and a
// documented key script hold. Small readers turn each source into plain strings in one spelling,
// so the tests can compare them by equality. Words underlies most of this: it splits on white
// space alone and gives no empty word, which is why callers may look at w[0] once they know there
// is a word. The tests share no state, and those that write files do so in scratch folders of
// their own.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Capitals only, one or more: "N" and "OUT" pass, while "Show", "--seed" and the empty word do
// not. A help description must therefore not open with a word all in capitals, or it is read as a
// value.
bool IsPlaceholder(const std::string& word) {
  return !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
}

// "-h, --help", "--seed N" or "--convert-sheet IN OUT" from the start of a
// line: the option words, then the upper-case placeholders that follow.
std::string HeadOf(const std::string& line) {
  std::string head;
  bool values = false;
  for (const std::string& w : Words(line)) {
    // After the first placeholder a dash no longer starts an option word, so it ends the head.
    // "-h, --help  Show this" stops at "Show" and gives "-h, --help".
    if (w[0] == '-' && !values) {
      head += (head.empty() ? "" : " ") + w;
    } else {
      if (!IsPlaceholder(w) || head.empty()) break;
      head += " " + w;
      values = true;
    }
  }
  return head;
}

// Keeps only lines with exactly two blanks before the dash, so deeper continuation lines are
// passed over. The order is kept because the page must list the options in the same one.
std::vector<std::string> HelpHeads() {
  const testing::ChildEnd run = testing::RunToEnd({POPRANGE_EXE, "--help"}, {.timeout = 10s});
  EXPECT_EQ(run.exitStatus, 0);
  std::vector<std::string> heads;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  -", 0) == 0) heads.push_back(HeadOf(line));
  return heads;
}

// The terms of the OPTIONS section, font changes and escapes taken out.
std::vector<std::string> ManualHeads() {
  std::istringstream lines(testing::ReadText(POPRANGE_MANPAGE));
  std::vector<std::string> heads;
  bool inOptions = false, term = false;
  for (std::string line; std::getline(lines, line);) {
    // The whole line must match, so the next .SH heading switches collecting off again.
    if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    // Acts on the flag the previous line set; the flag is renewed only after this, so the line
    // after .TP is the term and the .TP itself never is.
    if (term) {
      std::string plain;
      // Font changes lose all three characters, a \- only its backslash, as its dash is added on
      // the next turn. "\fB\-\-seed\fR \fIN\fR" becomes "--seed N", the form HeadOf gives.
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 2, "\\f") == 0) {
          i += 2;  // \fB, \fI, \fR
        } else if (line.compare(i, 2, "\\-") != 0) {
          plain += line[i];
        }
      }
      heads.push_back(plain);
    }
    term = line == ".TP";
  }
  return heads;
}

// The README's code: each `span` of a line, and each line of a ``` block.
std::vector<std::string> ReadmeCode() {
  const std::string readme = testing::ReadText(std::filesystem::path(POPRANGE_SOURCE_DIR) / "README.md");
  std::vector<std::string> spans;
  bool fenced = false;
  std::istringstream lines(readme);
  for (std::string line; std::getline(lines, line);) {
    // The fence line itself is not kept. Blank lines within a block are, so a caller can meet a
    // span without words.
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
    } else if (fenced) {
      spans.push_back(line);
    } else {
      for (std::size_t open = line.find('`'); open != std::string::npos; open = line.find('`', open + 1)) {
        const std::size_t close = line.find('`', open + 1);
        if (close == std::string::npos) break;
        spans.push_back(line.substr(open + 1, close - open - 1));
        // Moves on to the closing backtick, so the search resumes after it; otherwise the prose
        // between two spans would be taken for a span.
        open = close;
      }
    }
  }
  return spans;
}

TEST(Manual, HelpThePageTheReadmeAndTheParserAgreeOnTheOptions) {
  const std::vector<std::string> help = HelpHeads();
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help, ManualHeads());

  // Every option shown is one the parser knows, of the kind shown, and the
  // parser knows no other.
  std::set<std::string> shownNames;
  std::map<std::string, std::string> placeholder;
  for (const std::string& head : help) {
    SCOPED_TRACE(head);
    const std::vector<std::string> w = Words(head);
    const bool hasLetter = w[0].size() == 3 && w[0][2] == ',';
    const std::string& name = w[hasLetter ? 1 : 0];
    shownNames.insert(name);
    const bool takesValue = IsPlaceholder(w.back());
    placeholder[name] = takesValue ? w.back() : "";
    const std::size_t values = static_cast<std::size_t>(std::count_if(w.begin(), w.end(), IsPlaceholder));
    if (values == 2) {
      EXPECT_EQ(ParseOptions({name, "a"}).error, "option " + name + " needs two values, " + w[1] + " " + w[2]);
      EXPECT_EQ(ParseOptions({name, "a", "b"}).error, "");
    } else if (takesValue) {
      EXPECT_EQ(ParseOptions({name}).error, "option " + name + " needs a value");
    } else {
      // --json is the one flag that needs another: the answer it prints as JSON.
      const std::vector<std::string> alone = name == "--json" ? std::vector<std::string>{name, "--verify", "a.rec"}
                                                              : std::vector<std::string>{"--headless", name};
      EXPECT_EQ(ParseOptions(alone).error, "");
      EXPECT_EQ(ParseOptions({name + "=x"}).error, name + " takes no value");
    }
    if (hasLetter) {
      EXPECT_EQ(ParseOptions({w[0].substr(0, 2)}).error, "");
    }
  }
  const std::vector<std::string> known = KnownOptionNames();
  EXPECT_EQ(shownNames, std::set<std::string>(known.begin(), known.end()));

  // The README's options, in its command lines and where it names one with
  // its value (`--scale N`), are the same options with the same values.
  const std::vector<std::string> spans = ReadmeCode();
  ASSERT_FALSE(spans.empty());
  int checked = 0;
  for (const std::string& span : spans) {
    const std::vector<std::string> w = Words(span);
    // An option named on its own (`--scale N`), or the options of a
    // poprange command up to the end of that command.
    const bool mention = !w.empty() && w[0].rfind("--", 0) == 0;
    bool command = false;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (w[i] == "poprange" || w[i].ends_with("/poprange")) command = true;
      if (w[i][0] == '#' || w[i] == "&&" || w[i] == ";" || w[i] == "|") command = false;
      if (w[i].rfind("--", 0) != 0 || !(command || mention)) continue;
      SCOPED_TRACE(span);
      ++checked;
      ASSERT_TRUE(placeholder.count(w[i])) << w[i] << " is no option";
      if (mention && i == 0 && w.size() == 2 && IsPlaceholder(w[1])) {
        EXPECT_EQ(w[1], placeholder[w[i]]);
      }
    }
  }
  EXPECT_GT(checked, 10) << "the README names the options it explains";
}

// The items of the page's EXIT STATUS, as plain text by status.
std::map<std::string, std::string> ExitStatusItems() {
  std::istringstream lines(testing::ReadText(POPRANGE_MANPAGE));
  std::map<std::string, std::string> items;
  // Points into the map; std::map elements stay put when others are added, so later lines can go
  // on extending the item. It is null until the first term.
  std::string* item = nullptr;
  bool inSection = false, term = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH", 0) == 0) inSection = line == ".SH EXIT STATUS";
    // Headings, lines outside the section and .TP itself carry no item text. Leaving the section
    // also drops a waiting term.
    if (!inSection || line == ".TP") {
      term = line == ".TP";
      continue;
    }
    std::string plain;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line.compare(i, 2, "\\f") == 0) {
        i += 2;
      } else if (line.compare(i, 2, "\\-") == 0) {
        plain += '-';
        ++i;
      } else {
        plain += line[i];
      }
    }
    // The first line after .TP is the key, such as "0". The lines after it are joined by single
    // blanks, so a phrase broken across source lines can still be found.
    if (term) {
      item = &items[plain];
      term = false;
    } else if (item) {
      *item += (item->empty() ? "" : " ") + plain;
    }
  }
  return items;
}

TEST(Manual, ExitStatusOfTheThemeCheckIsWhatTheProgramDoes) {
  const std::map<std::string, std::string> items = ExitStatusItems();
  const auto dir = testing::ScratchDir("manual_exit_status");
  const std::string templ = (dir / "t.bmp").string(), text = (dir / "text.bmp").string();
  ASSERT_EQ(testing::RunToEnd({POPRANGE_EXE, "--make-template", templ}).exitStatus, 0);
  { std::ofstream(text) << "hello"; }
  // One sheet for each status: the shipped one, a fresh template nobody has painted, and plain
  // text under a .bmp name.
  const struct {
    std::string sheet;
    int status;
    const char* said;  // in the page's item for that status
  } cases[] = {
      {(std::filesystem::path(POPRANGE_SOURCE_DIR) / "gfx" / "RANGE.bmp").string(), 0,
       "--check-theme finds no fault in a sheet the game can use"},
      {templ, 1, "--check-theme (or --convert-sheet, of the sheet it wrote) has findings"},
      {text, 2, "--check-theme finds a sheet the game would refuse"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet);
    EXPECT_EQ(testing::RunToEnd({POPRANGE_EXE, "--check-theme", c.sheet}, {.timeout = 30s}).exitStatus, c.status);
    const auto item = items.find(std::to_string(c.status));
    // The item is read next, so a status missing from the page has to end the test here.
    ASSERT_NE(item, items.end());
    EXPECT_NE(item->second.find(c.said), std::string::npos) << item->second;
  }
}

TEST(Manual, TheHeadlessPagesWayToTypeBlanksAtTheEndsTypesThem) {
  // The page's example, after the wait that ends the game.
  const std::string page = testing::ReadText(std::filesystem::path(POPRANGE_SOURCE_DIR) / "docs" / "headless.md");
  // The search for the example starts at this heading, so code blocks earlier in the page are not
  // picked up.
  const std::size_t keys = page.find("## Keys and waits");
  ASSERT_NE(keys, std::string::npos);
  const std::size_t open = page.find("```\n", keys), close = page.find("```", open + 4);
  ASSERT_NE(close, std::string::npos);
  const std::string example = page.substr(open + 4, close - open - 4);
  // The saved name checked at the end is fixed as BOB, so the example must still type it.
  ASSERT_NE(example.find("then type BOB"), std::string::npos) << example;

  const std::filesystem::path dir = testing::ScratchDir("manual_blanks");
  testing::WriteTestSheet(dir, "T");
  std::filesystem::create_directories(dir / "high");
  std::string table;
  // Nine scores of 0 and a last one of -5 leave room for a game that ends with 0 to enter the
  // table.
  for (int k = 0; k < 10; ++k) table += k < 9 ? "XXXXXXXX\r\n 0 \r\n" : "XXXXXXXX\r\n-5 \r\n";
  std::ofstream(dir / "high" / "T.dat", std::ios::binary) << table;
  std::ofstream(dir / "script.txt") << "clock 36000.5\nstep 1\nthen key other\n" << example << "then key space\n";
  const testing::ChildEnd run = testing::RunToEnd(
      {POPRANGE_EXE, "--headless", "--script", (dir / "script.txt").string(), "--data", dir.string(), "T"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string saved = testing::ReadText(dir / "high" / "T.dat");
  // The quotes keep the blanks around the name in the file.
  EXPECT_NE(saved.find("\r\n\" BOB \"\r\n 0 \r\n"), std::string::npos) << saved;
}

TEST(Manual, ThePageIsCleanRoffWithEverySection) {
  const std::string man = testing::FindOnPath("man");
  if (man.empty()) GTEST_SKIP() << "man is not installed (apt-get install man-db)";
  // Warnings go to the error stream, hence the check that it is empty; cat as the pager keeps man
  // from waiting for a key.
  const testing::ChildEnd run = testing::RunToEnd({man, "--warnings", "-l", POPRANGE_MANPAGE},
                                                  {.env = {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}}, .timeout = 30s});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, "") << "groff's warnings";
  // A line break on both sides means the name must fill a line, so a mention in running text does
  // not count as the section.
  for (const char* section :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "CONTROLS", "FILES", "EXIT STATUS", "EXAMPLES"})
    EXPECT_NE(run.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
  // The name line is what whatis and apropos read.
  const std::string lexgrog = testing::FindOnPath("lexgrog");
  // Skips only after the checks made with man have run.
  if (lexgrog.empty()) GTEST_SKIP() << "lexgrog is not installed (apt-get install man-db)";
  const testing::ChildEnd names = testing::RunToEnd({lexgrog, POPRANGE_MANPAGE}, {.timeout = 30s});
  EXPECT_EQ(names.exitStatus, 0);
  EXPECT_NE(names.out.find("\"poprange - shoot the targets"), std::string::npos) << names.out;
}

}  // namespace
}  // namespace poprange
