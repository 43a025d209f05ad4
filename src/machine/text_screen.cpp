/*
 * Keeps a grid of characters and paints each one into the display memory of the current mode, so
 * text can be read back without looking at pixels. WriteLine runs through Put and NewLine, which
 * move the cursor and scroll once the last row is used up. The grid's size is looked up from the
 * mode on every call while the cursor is kept, so after a mode change the cursor must be reset or
 * placed before writing.
 */
#include "machine/text_screen.hpp"

#include <cstring>

#include "facts/integer_text.hpp"
#include "platform/font.hpp"

namespace poprange {

int TextScreen::Rows() const { return display_.mode == VideoMode::Graphics320x200 ? 25 : 30; }
int TextScreen::Columns() const { return display_.mode == VideoMode::Graphics320x200 ? 40 : 80; }

bool TextScreen::PlaceCursor(int row, int column) {
  if (row < 1 || row > Rows() || column < 1 || column > Columns()) return false;
  cursorRow_ = row;
  cursorColumn_ = column;
  return true;
}

void TextScreen::Reset() {
  for (auto& row : cells_) row.fill('\0');
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

// Clear bits are written as colour 0, so a glyph wholly replaces what its cell showed.
void TextScreen::DrawGlyph(int row, int column, char c) {
  cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = c;
  const auto& glyph = Glyph(static_cast<unsigned char>(c));
  const int x0 = (column - 1) * 8;
  if (display_.mode == VideoMode::Graphics320x200) {
    const int y0 = (row - 1) * 8;
    for (int j = 0; j < 8; ++j) {
      uint8_t* out = display_.frame.data() + (y0 + j) * kScreenWidth + x0;
      for (int i = 0; i < 8; ++i) out[i] = (glyph[static_cast<std::size_t>(j)] & (0x80 >> i)) ? textColour_ : 0;
    }
  } else {
    // The 8 x 16 cell doubles each row of the 8 x 8 glyph.
    const int y0 = (row - 1) * 16;
    // Sixteen colours here, so only the low four bits count: 17 draws as 1.
    const uint8_t colour = textColour_ & 15;
    for (int j = 0; j < 16; ++j) {
      uint8_t* out = display_.vga.data() + (y0 + j) * kVgaWidth + x0;
      for (int i = 0; i < 8; ++i) out[i] = (glyph[static_cast<std::size_t>(j / 2)] & (0x80 >> i)) ? colour : 0;
    }
  }
}

void TextScreen::ScrollUp() {
  const int rows = Rows();
  if (display_.mode == VideoMode::Graphics320x200) {
    uint8_t* px = display_.frame.data();
    // Source and target overlap, hence memmove; the cells below move up with the pixels so both
    // stay in step.
    std::memmove(px, px + 8 * kScreenWidth, (kScreenHeight - 8) * kScreenWidth);
    std::memset(px + (kScreenHeight - 8) * kScreenWidth, 0, 8 * kScreenWidth);
  } else {
    uint8_t* px = display_.vga.data();
    std::memmove(px, px + 16 * kVgaWidth, (kVgaHeight - 16) * kVgaWidth);
    std::memset(px + (kVgaHeight - 16) * kVgaWidth, 0, 16 * kVgaWidth);
  }
  for (int r = 1; r < rows; ++r) cells_[static_cast<std::size_t>(r - 1)] = cells_[static_cast<std::size_t>(r)];
  cells_[static_cast<std::size_t>(rows - 1)].fill('\0');
}

void TextScreen::NewLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < Rows()) {
    ++cursorRow_;
  } else {
    ScrollUp();
  }
}

void TextScreen::Put(char c) {
  // A full row wraps only when the next character comes, so a text that
  // fills the row exactly is followed by one line end, not two.
  if (cursorColumn_ > Columns()) NewLine();
  DrawGlyph(cursorRow_, cursorColumn_, c);
  ++cursorColumn_;
}

void TextScreen::RubOut() {
  // After a full row the cursor is one past the last column, and this step brings it back inside
  // the grid. In column 1 it stays and clears that cell.
  if (cursorColumn_ > 1) --cursorColumn_;
  DrawGlyph(cursorRow_, cursorColumn_, ' ');
  cells_[static_cast<std::size_t>(cursorRow_ - 1)][static_cast<std::size_t>(cursorColumn_ - 1)] = '\0';
}

void TextScreen::WriteLine(std::string_view text) {
  // At column 31 of 40 there is room for 10 characters; an eleventh sends the whole text to the
  // next row.
  const int room = Columns() - cursorColumn_ + 1;
  if (static_cast<int>(text.size()) > room && cursorColumn_ != 1) NewLine();
  for (char c : text) Put(c);
  NewLine();
}

void TextScreen::WriteInteger(int value) { WriteLine(IntegerText(value)); }

std::string TextScreen::Row(int row) const {
  if (row < 1 || row > Rows()) return {};
  const auto& cells = cells_[static_cast<std::size_t>(row - 1)];
  std::string text(cells.begin(), cells.begin() + Columns());
  for (char& c : text)
    if (c == '\0') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string_view TextScreen::Text(Characters& out) const {
  std::size_t n = 0, kept = 0;
  for (int r = 0; r < Rows(); ++r) {
    if (r > 0) out[n++] = '\n';
    const auto& cells = cells_[static_cast<std::size_t>(r)];
    std::size_t end = static_cast<std::size_t>(Columns());
    while (end > 0 && (cells[end - 1] == '\0' || cells[end - 1] == ' ')) --end;
    for (std::size_t c = 0; c < end; ++c) out[n++] = cells[c] == '\0' ? ' ' : cells[c];
    // Remembers the end of the last row with text, so the line ends after it fall away while blank
    // rows in between stay.
    if (end > 0) kept = n;
  }
  return {out.data(), kept};
}

std::vector<std::string_view> WrapAtBlanks(std::string_view text, std::size_t width) {
  std::vector<std::string_view> rows;
  while (text.size() > width) {
    // The search includes the character just past the row, so "ab cd" at width 2 gives "ab" and
    // "cd".
    std::size_t cut = text.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    rows.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  // Runs even when nothing is left, so an empty text gives one empty row. The rows are views into
  // the caller's text.
  rows.push_back(text);
  return rows;
}

}  // namespace poprange
