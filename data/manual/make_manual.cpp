// Turns the manual's source (poprange.txt beside this file, whose head says
// how it is written) into the manual page and into the C++ table of options
// that --help shows, so the two cannot drift apart.
//   make_manual SOURCE VERSION DATE PAGE.6 OPTIONS.cpp
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A paragraph has at least one line, because ReadSource creates it together with its first. An
// item may have none, so its users test for that before they call lines.front().
struct Block {
  bool item = false;  // ": TERM" with its text, else a paragraph
  std::string term;
  std::vector<std::string> lines;
};

struct Section {
  std::string name;
  std::vector<Block> blocks;
};

// value holds the names of all values joined by spaces, as in "IN OUT", and is empty for a plain
// switch. A letter of 0 means there is no short form.
struct Option {
  std::string name, value, summary;
  char letter = 0;
};

// The exception ends in main, which prints it and returns 1.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

void ExpectAscii(const std::string& line, const std::string& where) {
  for (const char c : line)
    if (static_cast<unsigned char>(c) > 126 || (c < 32 && c != '\t')) Fail(where, "write the manual in ASCII");
}

// A line of text in the last section: an item's term, its indented text, or
// a paragraph's. open is the block that the next line of text joins.
void AddText(const std::string& line, const std::string& where, std::vector<Block>& blocks, Block*& open) {
  if (line.rfind(": ", 0) == 0) {
    blocks.push_back({true, line.substr(2), {}});
    open = &blocks.back();
  } else if (line[0] == ' ' || line[0] == '\t') {
    if (open == nullptr || !open->item) Fail(where, "indented text belongs under a \": TERM\" item");
    open->lines.push_back(line.substr(line.find_first_not_of(" \t")));
  } else {
    if (open == nullptr || open->item) {
      blocks.push_back({false, {}, {}});
      open = &blocks.back();
    }
    open->lines.push_back(line);
  }
}

std::vector<Section> ReadSource(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail(path, "cannot be read");
  std::vector<Section> sections;
  Block* open = nullptr;  // the block that the next line of text joins
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = path + ":" + std::to_string(number);
    ExpectAscii(line, where);
    if (line.rfind('#', 0) == 0) continue;
    if (line.find_first_not_of(" \t") == std::string::npos) {
      open = nullptr;
    } else if (line.rfind("= ", 0) == 0) {
      sections.push_back({line.substr(2), {}});
      open = nullptr;
    } else if (sections.empty()) {
      Fail(where, "text before the first \"= SECTION\"");
    } else {
      AddText(line, where, sections.back().blocks, open);
    }
  }
  return sections;
}

// "-h, --help", "--seed N" or "--convert-sheet IN OUT".
Option ParseOptionHead(const Block& block) {
  Option option;
  std::istringstream words(block.term);
  std::string word;
  words >> word;
  // The short form is one letter between a dash and a comma: "-h, --help" gives the letter h, and
  // the next word becomes the name.
  if (word.size() == 3 && word[0] == '-' && word[1] != '-' && word[2] == ',') {
    option.letter = word[1];
    words >> word;
  }
  if (word.rfind("--", 0) != 0 || word.size() < 3) Fail(block.term, "an option starts with --");
  option.name = word;
  // "--convert-sheet IN OUT": the values, in order.
  while (words >> word) option.value += (option.value.empty() ? "" : " ") + word;
  if (block.lines.empty()) Fail(block.term, "an option needs its line for --help");
  // Only the first line reaches --help; the others appear on the manual page alone.
  option.summary = block.lines.front();
  return option;
}

std::string WithoutMarks(const std::string& text) {
  std::string plain;
  for (const char c : text)
    if (c != '`' && c != '*') plain += c;
  return plain;
}

// One character in roff: a mark turns its font on or off.
void RoffChar(char c, char& font, std::string& out) {
  if (c == '`' && font != 'I') {
    font = font == 'B' ? 'R' : 'B';
    out += font == 'B' ? "\\fB" : "\\fR";
  } else if (c == '*' && font != 'B') {
    font = font == 'I' ? 'R' : 'I';
    out += font == 'I' ? "\\fI" : "\\fR";
  } else if (c == '-' || c == '\\') {
    out += c == '-' ? "\\-" : "\\e";
  } else {
    out += c;
  }
}

// One line of roff: dashes and backslashes escaped, `bold` and *italic*.
// The fonts carry over from line to line within a block.
std::string Roff(const std::string& text, char& font) {
  std::string out = (text[0] == '.' || text[0] == '\'') ? "\\&" : "";
  for (const char c : text) RoffChar(c, font, out);
  return out;
}

std::string RoffBlockText(const std::vector<std::string>& lines, const std::string& where) {
  std::string out;
  // One font serves all lines, so bold may run over a line end. It must be back at R after the
  // last, or it would spill into the next block.
  char font = 'R';
  for (const std::string& line : lines) out += Roff(line, font) + "\n";
  if (font != 'R') Fail(where, "a ` or * is not closed");
  return out;
}

std::string RoffOptionTerm(const Option& option) {
  char font = 'R';
  std::string term;
  if (option.letter != 0) term = "\\fB\\-" + std::string(1, option.letter) + "\\fR, ";
  term += "\\fB" + Roff(option.name, font) + "\\fR";
  if (!option.value.empty()) term += " \\fI" + Roff(option.value, font) + "\\fR";
  return term;
}

// The summary, which --help shows as it is, as the start of a sentence.
std::vector<std::string> OptionText(const Block& block) {
  // Works on a copy, as --help needs the line unchanged. "show the version" becomes "Show the
  // version.", and since the full stop is added to the first line, that line must be able to stand
  // alone. The caller has already refused an item without lines.
  std::vector<std::string> lines = block.lines;
  std::string& first = lines.front();
  if (first[0] >= 'a' && first[0] <= 'z') first[0] = static_cast<char>(first[0] - 'a' + 'A');
  if (first.back() != '.') first += '.';
  return lines;
}

// The program a page is for, from the page's own file name: poprange.6 is
// the game's (section 6, games), poprange-board.8 the board's (section 8,
// what a system's operator runs).
struct PageName {
  std::string program, section, shelf;
};
PageName PageNameOf(const std::filesystem::path& page) {
  const std::string section = page.extension().string().substr(1);
  return {page.stem().string(), section, section == "8" ? "System Administration" : "Games"};
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string ManualPage(const std::vector<Section>& sections, const std::string& version, const std::string& date,
                       const PageName& name) {
  std::string out = ".\\\" Made from data/manual/" + name.program + ".txt by make_manual; edit that file instead.\n";
  out += ".TH " + Upper(name.program) + " " + name.section + " \"" + date + "\" \"" + name.program + " " + version +
         "\" \"" + name.shelf + "\"\n";
  for (const Section& section : sections) {
    out += ".SH " + section.name + "\n";
    const bool options = section.name == "OPTIONS";
    bool first = true;
    for (const Block& block : section.blocks) {
      const std::string where = section.name + ": " + (block.item ? block.term : block.lines.front());
      if (block.item) {
        if (block.lines.empty()) Fail(where, "an item needs its text");
        out += ".TP\n";
        if (options) {
          out += RoffOptionTerm(ParseOptionHead(block)) + "\n" + RoffBlockText(OptionText(block), where);
        } else {
          char font = 'R';
          out += "\\fB" + Roff(WithoutMarks(block.term), font) + "\\fR\n" + RoffBlockText(block.lines, where);
        }
      } else {
        if (!first) out += ".PP\n";
        out += RoffBlockText(block.lines, where);
      }
      first = false;
    }
  }
  return out;
}

// Quotes and backslashes are enough to escape here, because ReadSource lets no control character
// but the tab through.
std::string CString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// room: the room whose option_docs.hpp the table is for ("app", "board").
std::string OptionTable(const std::vector<Section>& sections, const PageName& name, const std::string& room) {
  std::string rows;
  for (const Section& section : sections) {
    if (section.name != "OPTIONS") continue;
    for (const Block& block : section.blocks) {
      if (!block.item) Fail("OPTIONS", "holds only option items");
      const Option o = ParseOptionHead(block);
      const std::string letter = o.letter != 0 ? "'" + std::string(1, o.letter) + "'" : "0";
      rows += "    {" + CString(o.name) + ", " + letter + ", " + CString(o.value) + ", " +
              CString(WithoutMarks(o.summary)) + "},\n";
    }
  }
  if (rows.empty()) Fail("the manual", "has no OPTIONS section");
  const std::string space = room == "app" ? "poprange" : "poprange::" + room;
  return "// Made from data/manual/" + name.program +
         ".txt by make_manual; edit that file instead.\n"
         "#include \"" +
         room +
         "/option_docs.hpp\"\n\n"
         "namespace " +
         space +
         " {\n\n"
         "namespace {\n"
         "constexpr OptionDoc kDocs[] = {\n" +
         rows +
         "};\n"
         "}  // namespace\n\n"
         "std::span<const OptionDoc> DocumentedOptions() { return kDocs; }\n\n"
         "}  // namespace " +
         space + "\n";
}

// Written beside, then renamed over, so a build never sees half a file.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    // Binary mode keeps line ends the same on every platform. The inner braces close the file
    // before it is renamed.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Text may still sit in the stream's buffer, so the flush is what brings a write error to
    // light before the old file is replaced.
    if (!out.flush()) Fail(temporary.string(), "cannot be written");
  }
  std::filesystem::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: make_manual SOURCE VERSION DATE PAGE.N OPTIONS.cpp [ROOM]\n");
    return 2;
  }
  try {
    const std::vector<Section> sections = ReadSource(argv[1]);
    const PageName name = PageNameOf(argv[4]);
    WriteFile(argv[4], ManualPage(sections, argv[2], argv[3], name));
    WriteFile(argv[5], OptionTable(sections, name, argc == 7 ? argv[6] : "app"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_manual: %s\n", e.what());
    return 1;
  }
  return 0;
}
