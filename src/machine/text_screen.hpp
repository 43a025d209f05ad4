// The text screen of either mode: a grid of cells with a cursor, drawn with
// the font into the display memory. Showing it is the machine's job.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "machine/display.hpp"

namespace poprange {

class TextScreen {
 public:
  explicit TextScreen(Display& display) : display_(display) {}

  int Rows() const;     // 25 or 30
  int Columns() const;  // 40 or 80
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  // Row first, both from 1. False (and nothing moves) outside the grid.
  bool PlaceCursor(int row, int column);
  void SetTextColour(int index) { textColour_ = static_cast<uint8_t>(index); }
  int TextColour() const { return textColour_; }
  // Forgets every cell and homes the cursor (the pixels are the display's).
  void Reset();

  // Writes text at the cursor, then a line end. A text longer than the rest
  // of the row starts on the next row unless the cursor is in column 1.
  void WriteLine(std::string_view text);
  // " 150 ", "-30 ": sign (blank when not negative), digits, one blank
  // (facts/integer_text.hpp).
  void WriteInteger(int value);

  // Line editing: a character at the cursor, the last one rubbed out, a line end.
  void Put(char c);
  void RubOut();
  void NewLine();

  // Everything written on a row, trailing blanks cut ("" if none).
  std::string Row(int row) const;
  // Every row so, joined by '\n', blank rows at the end left out; in out,
  // which holds the largest grid.
  using Characters = std::array<char, 30 * 81>;
  std::string_view Text(Characters& out) const;

 private:
  void DrawGlyph(int row, int column, char c);
  void ScrollUp();

  Display& display_;
  int cursorRow_ = 1, cursorColumn_ = 1;
  uint8_t textColour_ = 15;
  // What each cell holds; 80 x 30 covers both grids.
  std::array<std::array<char, 80>, 30> cells_{};
};

// A message in rows of at most width characters, broken at blanks (which go)
// so that no word is cut; a word longer than a row is cut where it must be.
std::vector<std::string_view> WrapAtBlanks(std::string_view text, std::size_t width);

}  // namespace poprange
