/*
 * Turns a folder of text files into an indexed-colour sheet, collecting problems as messages
 * instead of stopping at the first one. CompileTheme reads palette.txt first, which fills the key
 * table in Reader and the RGB table in the sheet. The art files then go through ReadArt, which
 * gathers rows into a Block and hands it to PaintBlock, where each character is looked up in that
 * key table. One Reader serves the whole run, so a picture drawn twice is caught even when its two
 * blocks sit in different files.
 */
#include "theme_source.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

namespace poprange::themes {

namespace {

// Past this many problems the rest are mostly echoes of the first ones.
constexpr std::size_t kMaxErrors = 20;

// The flag is separate because 0 is a valid index, so a zero cannot stand for "no such key".
struct Key {
  bool used = false;
  uint8_t index = 0;
};

struct Reader {
  explicit Reader(std::vector<std::string>& e) : errors(e) {}
  // Refers to the caller's list, so messages land there directly and the list must outlive the
  // Reader.
  std::vector<std::string>& errors;
  std::array<Key, 128> keys{};
  std::array<bool, 256> indexTaken{};
  std::optional<char> swatch;
  // Holds strings built by Label, which CompileTheme compares with the region table to find
  // pictures without art.
  std::vector<std::string> painted;  // "ground 0", ... in the order met

  bool Full() const { return errors.size() >= kMaxErrors; }
  // Messages past the limit are dropped silently, so callers may report without asking Full first;
  // the reading loops test Full to stop early.
  void Error(const std::filesystem::path& file, int line, const std::string& message) {
    if (Full()) return;
    errors.push_back(file.generic_string() + ":" + std::to_string(line) + ": " + message);
  }
};

// Returns a view into s, not a copy, so the text behind s must outlive the result. A blank line
// gives an empty view.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    // After trailing blanks, start already equals the end of s; the test keeps an empty word from
    // being added.
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Accepts one to three digits and no sign, so the value stays within 0 to 999 and cannot overflow.
// "007" gives 7; "-1" and "1234" give nothing.
std::optional<int> ParseInt(std::string_view s) {
  if (s.empty() || s.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A key is one printable character; '#' starts comments and '[' block headers.
bool UsableKey(char c) { return c > ' ' && c < 127 && c != '#' && c != '['; }

bool ReadLines(const std::filesystem::path& file, std::vector<std::string>& lines) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so a Windows line ending leaves its '\r' here. Left in
    // place, it would make an art row one character too wide.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

void ReadSwatch(const std::filesystem::path& file, int line, const std::vector<std::string_view>& words,
                Reader& reader) {
  if (words.size() != 2 || words[1].size() != 1) {
    reader.Error(file, line, "write the text colour as \"swatch K\" with K one colour key");
  } else if (reader.swatch) {
    reader.Error(file, line, "a second swatch line");
  } else {
    // The key is only remembered here and looked up after the last palette line, so the swatch
    // line may stand above the colour it names.
    reader.swatch = words[1][0];
  }
}

bool IsColour(std::string_view hex) {
  // The length is tested first, so the loop can read positions 1 to 6 without running past the
  // end.
  bool ok = hex.size() == 7 && hex[0] == '#';
  for (std::size_t i = 1; ok && i < 7; ++i) ok = HexDigit(hex[i]) >= 0;
  return ok;
}

// "KEY INDEX #RRGGBB [name]"
void ReadColour(const std::filesystem::path& file, int line, const std::vector<std::string_view>& words, Reader& reader,
                Sheet& sheet) {
  if (words.size() < 3) {
    reader.Error(file, line, "expected \"KEY INDEX #RRGGBB [name]\"");
    return;
  }
  if (words[0].size() != 1 || !UsableKey(words[0][0])) {
    reader.Error(file, line,
                 "the key \"" + std::string(words[0]) + "\" is not one printable character other than # and [");
    return;
  }
  const char key = words[0][0];
  const std::optional<int> index = ParseInt(words[1]);
  if (!index || *index > 255) {
    reader.Error(file, line, "the index \"" + std::string(words[1]) + "\" is not a number from 0 to 255");
    return;
  }
  const std::string_view hex = words[2];
  if (!IsColour(hex)) {
    reader.Error(file, line, "the colour \"" + std::string(hex) + "\" is not of the form #RRGGBB");
    return;
  }
  // Both duplicate checks come before the first write, so a refused line claims neither its key
  // nor its index and leaves the colour table alone.
  Key& k = reader.keys[static_cast<unsigned char>(key)];
  if (k.used) {
    reader.Error(file, line, std::string("the key '") + key + "' is given twice");
    return;
  }
  if (reader.indexTaken[*index]) {
    reader.Error(file, line, "the index " + std::to_string(*index) + " is given twice");
    return;
  }
  k.used = true;
  k.index = static_cast<uint8_t>(*index);
  reader.indexTaken[*index] = true;
  for (int c = 0; c < 3; ++c) {
    // Each channel is two hex digits, and each index owns three bytes. "2 #1A2B3C" after the key
    // writes 1 * 16 + 10 = 26 to rgb[6], then 43 and 60 to rgb[7] and rgb[8].
    sheet.rgb[3 * *index + c] = static_cast<uint8_t>(HexDigit(hex[1 + 2 * c]) * 16 + HexDigit(hex[2 + 2 * c]));
  }
}

// The game takes its text colour from the swatch pixel, so the palette must
// name a colour it can see.
void PlaceSwatch(const std::filesystem::path& file, int lastLine, Reader& reader, Sheet& sheet) {
  if (!reader.swatch) {
    reader.Error(file, lastLine, "no \"swatch K\" line naming the text colour");
    return;
  }
  const Key& key = reader.keys[static_cast<unsigned char>(*reader.swatch)];
  if (!key.used) {
    reader.Error(file, lastLine, std::string("the swatch key '") + *reader.swatch + "' is not in the palette");
  } else if (key.index == 0) {
    reader.Error(file, lastLine, "the swatch is index 0, the transparent colour: the game's text would be invisible");
  } else {
    sheet.pixels[kSwatchY * kSheetWidth + kSwatchX] = key.index;
  }
}

void ReadPalette(const std::filesystem::path& file, Reader& reader, Sheet& sheet) {
  std::vector<std::string> lines;
  if (!ReadLines(file, lines)) {
    reader.Error(file, 0, "cannot be read (every theme needs a palette.txt)");
    return;
  }
  for (std::size_t n = 0; n < lines.size() && !reader.Full(); ++n) {
    const int line = static_cast<int>(n + 1);
    const std::string_view text = Trim(lines[n]);
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string_view> words = Words(text);
    // A colour key is a single character, so this word cannot clash with one. The text is not
    // blank here, so words[0] exists.
    if (words[0] == "swatch") {
      ReadSwatch(file, line, words, reader);
    } else {
      ReadColour(file, line, words, reader, sheet);
    }
  }
  // With the list full the loop may have stopped above the swatch line, which would then be
  // reported as absent.
  if (reader.Full()) return;
  PlaceSwatch(file, static_cast<int>(lines.size()), reader, sheet);
}

// One "[group n]" block in the making.
struct Block {
  const RegionGroup* group = nullptr;  // none while between blocks
  int index = 0;
  int headerLine = 0;
  std::string label;
  std::vector<std::pair<int, std::string>> rows;  // line number, text
};

// Needs a block with its group set. A wrong row count rejects the whole block, while a bad row
// costs only itself and the other rows are still checked.
void PaintBlock(const std::filesystem::path& file, const Block& block, Reader& reader, Sheet& sheet) {
  const RegionGroup& g = *block.group;
  if (static_cast<int>(block.rows.size()) != g.h) {
    reader.Error(
        file, block.headerLine,
        "[" + block.label + "] has " + std::to_string(block.rows.size()) + " rows, it needs " + std::to_string(g.h));
    return;
  }
  const Rect r = g.place(block.index);
  for (int y = 0; y < g.h && !reader.Full(); ++y) {
    const auto& [line, text] = block.rows[static_cast<std::size_t>(y)];
    if (static_cast<int>(text.size()) != g.w) {
      reader.Error(file, line,
                   "row " + std::to_string(y) + " of [" + block.label + "] is " + std::to_string(text.size()) +
                       " characters wide, it needs " + std::to_string(g.w));
      continue;
    }
    for (int x = 0; x < g.w; ++x) {
      const auto c = static_cast<unsigned char>(text[static_cast<std::size_t>(x)]);
      // The range test must come first, because keys has only 128 entries. A space fails the
      // second test, since it can never be a palette key.
      if (c >= 128 || !reader.keys[c].used) {
        reader.Error(file, line,
                     "column " + std::to_string(x) + " of [" + block.label + "]: the key '" +
                         std::string(1, static_cast<char>(c)) + "' is not in palette.txt");
        // One message per row is enough; a single forgotten palette key could otherwise fill the
        // list by itself.
        break;
      }
      // Rows are stored one after another. With the region at x 16, y 8 and a width of 320, column
      // 3 of row 2 lands at (8 + 2) * 320 + 16 + 3 = 3219.
      sheet.pixels[static_cast<std::size_t>((r.y + y) * kSheetWidth + r.x + x)] = reader.keys[c].index;
    }
  }
}

// A group with one picture gets no number. The duplicate and missing checks compare these strings,
// so both must build them here.
std::string Label(const RegionGroup& group, int index) {
  return std::string(group.name) + (group.count > 1 ? " " + std::to_string(index) : "");
}

std::string KnownPictures() {
  std::string known;
  for (const RegionGroup& g : kRegionGroups) known += (known.empty() ? "" : ", ") + std::string(g.name);
  return known;
}

// The block a "[name]" or "[name n]" line opens; nothing, with the reason in
// reader, when it opens none.
std::optional<Block> ReadHeader(const std::filesystem::path& file, int line, const std::string& text, Reader& reader) {
  const auto close = text.find(']');
  // The caller guarantees a '[' at position 0, so close is at least 1 and close - 1 cannot wrap.
  // "[ground 2]" has close 9, which yields the 8 characters "ground 2". Anything after the bracket
  // is ignored.
  const std::vector<std::string_view> words =
      Words(std::string_view(text).substr(1, close == std::string::npos ? 0 : close - 1));
  if (close == std::string::npos || words.empty() || words.size() > 2) {
    reader.Error(file, line, "a block header reads \"[name]\" or \"[name n]\", e.g. [ground 0]");
    return std::nullopt;
  }
  const RegionGroup* group = FindGroup(words[0]);
  if (!group) {
    reader.Error(file, line, "no picture is called \"" + std::string(words[0]) + "\" (known: " + KnownPictures() + ")");
    return std::nullopt;
  }
  int index = 0;
  if (group->count > 1) {
    // A missing number, a malformed one and one past the end all end in the same message.
    const std::optional<int> i = words.size() == 2 ? ParseInt(words[1]) : std::nullopt;
    if (!i || *i >= group->count) {
      reader.Error(file, line,
                   "[" + std::string(group->name) + " n] needs n from 0 to " + std::to_string(group->count - 1));
      return std::nullopt;
    }
    index = *i;
  } else if (words.size() != 1) {
    reader.Error(file, line, "[" + std::string(group->name) + "] takes no number");
    return std::nullopt;
  }
  // Built from the parsed number, so [ground 0] and [ground 00] count as the same picture.
  const std::string label = Label(*group, index);
  if (std::find(reader.painted.begin(), reader.painted.end(), label) != reader.painted.end()) {
    reader.Error(file, line, "[" + label + "] is drawn a second time");
    return std::nullopt;
  }
  // Recorded before the rows are checked, so a picture with faulty rows is not also listed as
  // having no art.
  reader.painted.push_back(label);
  return Block{group, index, line, label, {}};
}

void ReadArt(const std::filesystem::path& file, Reader& reader, Sheet& sheet) {
  std::vector<std::string> lines;
  if (!ReadLines(file, lines)) {
    reader.Error(file, 0, "cannot be read");
    return;
  }
  Block block;
  // Paints the open block, if there is one, and clears it, so calling it again straight away does
  // nothing.
  auto finish = [&] {
    if (block.group) PaintBlock(file, block, reader, sheet);
    block = Block{};
  };
  for (std::size_t n = 0; n < lines.size() && !reader.Full(); ++n) {
    const int line = static_cast<int>(n + 1);
    const std::string& text = lines[n];
    // Only a '[' in the first column opens a block, which is why it cannot be a key: a row
    // starting with it would be taken for a header.
    if (!text.empty() && text[0] == '[') {
      finish();
      // When the header is refused, block stays empty and the rows below it are reported as text
      // outside a block.
      if (std::optional<Block> opened = ReadHeader(file, line, text, reader)) block = std::move(*opened);
      continue;
    }
    if (Trim(text).empty()) {
      finish();
      continue;
    }
    // Inside a block each line that is not blank is a row, even one starting with '#', so comments
    // belong between blocks. The text is kept untrimmed because blanks count towards the row's
    // width.
    if (block.group) {
      block.rows.emplace_back(line, text);
    } else if (Trim(text)[0] != '#') {
      reader.Error(file, line, "text outside a block (comments start with #, blocks with [name n])");
    }
  }
  // The last block may end with the file instead of a blank line or another header.
  finish();
}

}  // namespace

bool CompileTheme(const std::filesystem::path& folder, Sheet& sheet, std::vector<std::string>& errors) {
  // The caller's list may already hold messages; success is judged only by whether this call added
  // more.
  const std::size_t errorsBefore = errors.size();
  sheet = Sheet{};
  Reader reader(errors);
  ReadPalette(folder / "palette.txt", reader, sheet);
  // With a faulty palette, the art would produce an unknown-key message for row after row.
  if (errors.size() > errorsBefore) return false;

  std::vector<std::filesystem::path> artFiles;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const auto& p = entry.path();
    if (entry.is_regular_file() && p.extension() == ".txt" && p.filename() != "palette.txt") artFiles.push_back(p);
  }
  // Directory order is unspecified. Sorting fixes the order of the messages and which of two
  // duplicate pictures is the one refused.
  std::sort(artFiles.begin(), artFiles.end());
  for (const auto& file : artFiles) ReadArt(file, reader, sheet);

  std::string missing;
  for (const RegionGroup& g : kRegionGroups) {
    for (int i = 0; i < g.count; ++i) {
      const std::string label = Label(g, i);
      if (std::find(reader.painted.begin(), reader.painted.end(), label) == reader.painted.end()) {
        missing += (missing.empty() ? "" : ", ") + label;
      }
    }
  }
  // A full list means reading was cut short, so pictures that were never reached would be named as
  // missing.
  if (!missing.empty() && !reader.Full()) {
    errors.push_back(folder.generic_string() + ": no art for " + missing);
  }
  return errors.size() == errorsBefore;
}

}  // namespace poprange::themes
