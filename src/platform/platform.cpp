/*
 * Keeps a PC's screen, text cursor, key buffer and mouse driver in memory, and calls on ShowText,
 * ShowFrame, PumpEvents and WaitEvent to show it and to gather input. Text runs from WriteLine or
 * ReadLine through PutChar to DrawGlyph, which sets a cell's character and its pixels together.
 * Keys enter by PushKey and leave, oldest first, by PollKey. The mode decides the grid size and
 * which of the two frames is drawn on and shown.
 */
#include "platform/platform.hpp"

#include <algorithm>
#include <cstring>

#include "platform/font.hpp"

namespace poprange {

namespace {

// The standard 16 colours of the VGA text and 16-colour modes, 6 bits each.
constexpr std::array<Rgb6, 16> kVgaColours{{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

}  // namespace

Platform::Platform() { SetMode(VideoMode::Graphics320x200); }

// Both frames are cleared, not just the new mode's, and the cells with them, so no text of the old
// grid survives. The text colour stays as it was set.
void Platform::SetMode(VideoMode mode) {
  mode_ = mode;
  frame_.fill(0);
  vga_.fill(0);
  for (auto& row : cells_) row.fill('\0');
  // The first 16 entries of both modes' start-up palettes are the standard
  // colours; the rest of the 256-colour palette starts black.
  palette_.fill(Rgb6{});
  std::copy(kVgaColours.begin(), kVgaColours.end(), palette_.begin());
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ShowText();
}

void Platform::SetPaletteEntry(int index, int red, int green, int blue) {
  if (index < 0 || index > 255) return;
  // Only the low six bits count: 63 stays 63, but 64 becomes 0.
  auto six = [](int v) { return static_cast<uint8_t>(v & 63); };
  palette_[static_cast<std::size_t>(index)] = Rgb6{six(red), six(green), six(blue)};
}

// The caller must supply kScreenPixels bytes. They go to the 320 x 200 frame whatever the mode.
void Platform::PutImage(const uint8_t* pixels) {
  std::memcpy(frame_.data(), pixels, kScreenPixels);
  ++framesShown_;
  ShowFrame();
}

int Platform::Rows() const { return mode_ == VideoMode::Graphics320x200 ? 25 : 30; }
int Platform::Columns() const { return mode_ == VideoMode::Graphics320x200 ? 40 : 80; }

bool Platform::PlaceCursor(int row, int column) {
  if (row < 1 || row > Rows() || column < 1 || column > Columns()) return false;
  cursorRow_ = row;
  cursorColumn_ = column;
  return true;
}

// Unlike SetMode, this leaves the mode and the palette alone.
void Platform::ClearScreen() {
  frame_.fill(0);
  vga_.fill(0);
  for (auto& row : cells_) row.fill('\0');
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ShowText();
}

// Row and column count from 1 and are not checked here, so callers must keep them inside the grid.
void Platform::DrawGlyph(int row, int column, char c) {
  cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = c;
  const auto& glyph = Glyph(static_cast<unsigned char>(c));
  const int x0 = (column - 1) * 8;
  if (mode_ == VideoMode::Graphics320x200) {
    const int y0 = (row - 1) * 8;
    for (int j = 0; j < 8; ++j) {
      uint8_t* out = frame_.data() + (y0 + j) * kScreenWidth + x0;
      // 0x80 >> i tests the leftmost pixel first. Clear bits are written as 0, so a new glyph
      // wipes out the one beneath it.
      for (int i = 0; i < 8; ++i) out[i] = (glyph[static_cast<std::size_t>(j)] & (0x80 >> i)) ? textColour_ : 0;
    }
  } else {
    // The 8 x 16 cell doubles each row of the 8 x 8 glyph.
    const int y0 = (row - 1) * 16;
    // This mode has 16 colours, so a text colour of 17 draws as 1.
    const uint8_t colour = textColour_ & 15;
    for (int j = 0; j < 16; ++j) {
      uint8_t* out = vga_.data() + (y0 + j) * kVgaWidth + x0;
      for (int i = 0; i < 8; ++i) out[i] = (glyph[static_cast<std::size_t>(j / 2)] & (0x80 >> i)) ? colour : 0;
    }
  }
}

void Platform::ScrollUp() {
  const int rows = Rows();
  if (mode_ == VideoMode::Graphics320x200) {
    // The two ranges overlap, hence memmove. Eight pixel rows make one text row here, sixteen in
    // the other mode.
    std::memmove(frame_.data(), frame_.data() + 8 * kScreenWidth, (kScreenHeight - 8) * kScreenWidth);
    std::memset(frame_.data() + (kScreenHeight - 8) * kScreenWidth, 0, 8 * kScreenWidth);
  } else {
    std::memmove(vga_.data(), vga_.data() + 16 * kVgaWidth, (kVgaHeight - 16) * kVgaWidth);
    std::memset(vga_.data() + (kVgaHeight - 16) * kVgaWidth, 0, 16 * kVgaWidth);
  }
  // The cells follow the pixels so that TextRow still matches the screen. Going upwards from row 1
  // copies each row before it is overwritten.
  for (int r = 1; r < rows; ++r) cells_[static_cast<std::size_t>(r - 1)] = cells_[static_cast<std::size_t>(r)];
  cells_[static_cast<std::size_t>(rows - 1)].fill('\0');
}

// On the last row the cursor stays where it is and the contents move up instead.
void Platform::NewLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < Rows()) {
    ++cursorRow_;
  } else {
    ScrollUp();
  }
}

void Platform::PutChar(char c) {
  // A full row wraps only when the next character comes, so a text that
  // fills the row exactly is followed by one line end, not two.
  if (cursorColumn_ > Columns()) NewLine();
  DrawGlyph(cursorRow_, cursorColumn_, c);
  ++cursorColumn_;
}

void Platform::WriteLine(std::string_view text) {
  // In column 31 of 40 there is room for 10 characters. After a prompt that filled the row the
  // column is 41 and the room 0.
  const int room = Columns() - cursorColumn_ + 1;
  if (static_cast<int>(text.size()) > room && cursorColumn_ != 1) NewLine();
  for (char c : text) PutChar(c);
  NewLine();
  ShowText();
}

std::string Platform::IntegerText(int value) {
  std::string text = value < 0 ? "-" : " ";
  text += std::to_string(value < 0 ? -static_cast<long>(value) : static_cast<long>(value));
  text += ' ';
  return text;
}

void Platform::WriteInteger(int value) { WriteLine(IntegerText(value)); }

std::string Platform::TextRow(int row) const {
  if (row < 1 || row > Rows()) return {};
  const auto& cells = cells_[static_cast<std::size_t>(row - 1)];
  // Cells never written hold '\0' and are read as blanks, so a gap before later text is kept while
  // a trailing one is cut.
  std::string text(cells.begin(), cells.begin() + Columns());
  for (char& c : text)
    if (c == '\0') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Echoes keys until Enter, which is not part of the result. Keys that are neither printable nor
// Backspace are ignored, as are characters beyond maxLength.
std::string Platform::ReadLine(std::string_view prompt, std::size_t maxLength) {
  for (char c : prompt) PutChar(c);
  ShowText();
  std::string line;
  for (;;) {
    std::optional<int> key = PollKey();
    if (!key) {
      // Sleeps until something happens; the next PollKey then pumps the events and looks again.
      WaitEvent();
      continue;
    }
    if (*key == kKeyEnter) break;
    if (*key == kKeyBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      if (cursorColumn_ > 1) --cursorColumn_;
      DrawGlyph(cursorRow_, cursorColumn_, ' ');
      // DrawGlyph has just stored a blank, so the cell is put back to the mark of one never
      // written.
      cells_[static_cast<std::size_t>(cursorRow_ - 1)][static_cast<std::size_t>(cursorColumn_ - 1)] = '\0';
    } else if (*key >= 32 && *key < 127 && line.size() < maxLength) {
      line.push_back(static_cast<char>(*key));
      PutChar(static_cast<char>(*key));
    }
    ShowText();
  }
  NewLine();
  ShowText();
  return line;
}

// The count and the observer come before the test for a full buffer, so a dropped key is still
// reported and still ends WaitForKey.
void Platform::PushKey(int code) {
  ++keyPresses_;
  if (inputObserver_) inputObserver_->OnKeyPressed(code);
  if (keyCount_ == keys_.size()) return;  // a full buffer drops the key, as a PC's did
  // The buffer is a ring: the free slot lies keyCount_ places after the oldest key, wrapping at
  // the end.
  keys_[(keyHead_ + keyCount_) % keys_.size()] = code;
  ++keyCount_;
}

std::optional<int> Platform::PollKey() {
  // Events are pumped only when the buffer is empty, so keys already waiting go first.
  if (keyCount_ == 0) PumpEvents();
  if (keyCount_ == 0) return std::nullopt;
  const int key = keys_[keyHead_];
  keyHead_ = (keyHead_ + 1) % keys_.size();
  --keyCount_;
  return key;
}

void Platform::WaitForKey() {
  // Compares presses rather than buffered keys, so one typed earlier does not end the wait. The
  // count is taken before the first pump, or a key arriving in it would be missed. The key stays
  // in the buffer for PollKey.
  const uint64_t before = keyPresses_;
  PumpEvents();
  while (keyPresses_ == before) {
    WaitEvent();
    PumpEvents();
  }
}

void Platform::MouseCall(MouseRegisters& regs) {
  switch (regs.ax) {
    case 0:
      regs.ax = -1;  // a driver is installed
      regs.bx = 2;   // with two buttons
      break;
    case 3: {
      const MouseState m = ReadMouseState();
      // Left is 1 and right is 2, so both together give 3.
      regs.bx = static_cast<int16_t>((m.left ? 1 : 0) | (m.right ? 2 : 0));
      regs.cx = std::clamp<int16_t>(m.x, 0, 639);
      regs.dx = std::clamp<int16_t>(m.y, 0, 199);
      // Called after clamping, so the observer gets the same values as the caller.
      if (inputObserver_) inputObserver_->OnMouseRead(regs);
      break;
    }
    default:
      break;  // the game calls no other function
  }
}

std::size_t Platform::ShownWidth() const { return mode_ == VideoMode::Graphics320x200 ? kScreenWidth : kVgaWidth; }
std::size_t Platform::ShownHeight() const { return mode_ == VideoMode::Graphics320x200 ? kScreenHeight : kVgaHeight; }

// The caller's buffer must hold three bytes a pixel for the current mode: 192000 at 320 x 200,
// 921600 at 640 x 480.
void Platform::ShownRgb(uint8_t* out) const {
  const bool low = mode_ == VideoMode::Graphics320x200;
  const uint8_t* src = low ? frame_.data() : vga_.data();
  const std::size_t n = ShownWidth() * ShownHeight();
  for (std::size_t i = 0; i < n; ++i) {
    const Rgb6 c = palette_[src[i]];
    out[3 * i] = Expand6(c.r);
    out[3 * i + 1] = Expand6(c.g);
    out[3 * i + 2] = Expand6(c.b);
  }
}

}  // namespace poprange
