// The whole contract between the game and the machine it runs on.
// A backend (SDL window, headless memory) derives from Platform and provides
// the few virtual services at the bottom; the display memory, palette, text
// screen, keyboard buffer and mouse driver answers are shared here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace poprange {

enum class VideoMode : uint8_t {
  Graphics320x200,  // 256 colours, 40 x 25 text cells of 8 x 8
  Vga640x480,       // 16 colours, 80 x 30 text cells of 8 x 16
};

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kScreenPixels = 320 * 200;
inline constexpr int kVgaWidth = 640;
inline constexpr int kVgaHeight = 480;

using DisplayFrame = std::array<uint8_t, kScreenPixels>;
using VgaFrame = std::array<uint8_t, kVgaWidth * kVgaHeight>;

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;  // 0..63 each
};
using Palette = std::array<Rgb6, 256>;

// 6-bit VGA component to 8 bits, so 63 becomes 255.
constexpr uint8_t Expand6(uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// Key codes in the keyboard buffer: printable ASCII as itself, plus these.
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;

// The mouse driver's registers, in and out.
struct MouseRegisters {
  int16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// What a backend reports of the pointer, in the driver's coordinates
// (x 0..639, two units per pixel; y 0..199).
struct MouseState {
  int16_t x = 0, y = 0;
  bool left = false, right = false;
};

// Told of the input the game takes that no seed decides, so that a game can
// be recorded and replayed. Called on the game's thread, inside the service.
class InputObserver {
 public:
  // Every key press a backend pushes, in order, even one a full buffer drops.
  virtual void OnKeyPressed(int code) = 0;
  // The answer of the driver's function 3, as the game gets it.
  virtual void OnMouseRead(const MouseRegisters& regs) = 0;

 protected:
  ~InputObserver() = default;
};

// Ends the program from anywhere (Escape, a closed window, a script out of
// keys); main() catches it, writes the last picture if asked, and exits.
struct ProgramEnd {
  int status = 0;
};

class Platform {
 public:
  Platform();
  virtual ~Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // --- display -------------------------------------------------------------
  // Switching clears the screen, homes the text cursor, and (for the 16-colour
  // mode) loads the standard 16-colour palette.
  void SetMode(VideoMode mode);
  VideoMode Mode() const { return mode_; }
  DisplayFrame& Frame() { return frame_; }
  const DisplayFrame& Frame() const { return frame_; }
  const VgaFrame& Vga() const { return vga_; }
  const Palette& Colours() const { return palette_; }
  void SetPaletteEntry(int index, int red, int green, int blue);
  // The whole-image put: 64,000 palette indices onto the display, then shown
  // as one game frame.
  void PutImage(const uint8_t* pixels);
  // How many game frames have been put since the program started.
  uint64_t FramesShown() const { return framesShown_; }

  // --- text ----------------------------------------------------------------
  int Rows() const;
  int Columns() const;
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  // Row first, both from 1. Returns false (and moves nothing) for a place
  // outside the grid.
  bool PlaceCursor(int row, int column);
  void SetTextColour(int index) { textColour_ = static_cast<uint8_t>(index); }
  int TextColour() const { return textColour_; }
  void ClearScreen();
  // Writes text at the cursor, then a line end. A text longer than the rest
  // of the row starts on the next row unless the cursor is in column 1.
  void WriteLine(std::string_view text);
  // " 150 ", "-30 ": sign (blank when not negative), digits, one blank.
  void WriteInteger(int value);
  static std::string IntegerText(int value);
  // Everything written so far on a text row, for tests and tools ("" if none).
  std::string TextRow(int row) const;
  // Reads one line at the cursor after writing the prompt; echoes in the
  // text colour, Backspace edits, Enter ends; at most maxLength characters.
  // Returns the raw line (item rules are the caller's).
  std::string ReadLine(std::string_view prompt, std::size_t maxLength);

  // --- keyboard --------------------------------------------------------------
  // Takes one key from the buffer without waiting.
  std::optional<int> PollKey();
  // Waits for the next key press and leaves it in the buffer.
  void WaitForKey();

  // --- mouse ---------------------------------------------------------------
  // The driver's function 0 (reset: AX -1 when present, BX buttons) and
  // function 3 (BX button bits, CX x 0..639, DX y 0..199).
  void MouseCall(MouseRegisters& regs);

  // --- recording -----------------------------------------------------------
  // One observer at a time; null (the default) for none.
  void SetInputObserver(InputObserver* observer) { inputObserver_ = observer; }
  // Start-up is over: the next clock reading is the game's start time.
  virtual void BeginPlay() {}

  // --- backend services ----------------------------------------------------
  // Seconds since local midnight, with its fraction.
  virtual float Clock() = 0;
  virtual void Beep() = 0;
  // The data folder's user-writable fallback for score tables; empty if none.
  virtual std::string UserDataFolder() { return {}; }
  // The picture as last shown, as 8-bit RGB (for screenshots).
  std::size_t ShownWidth() const;
  std::size_t ShownHeight() const;
  void ShownRgb(uint8_t* out) const;  // ShownWidth() * ShownHeight() * 3 bytes

  // Keys pushed by a backend; printable ASCII, Enter, Backspace, Escape.
  void PushKey(int code);

 protected:
  // A game frame was put: show it (and hold the frame rate, or count it).
  virtual void ShowFrame() = 0;
  // Text changed on the display: show it now if the backend shows anything.
  virtual void ShowText() {}
  // Moves pending input into the key buffer; does not wait.
  virtual void PumpEvents() = 0;
  // Blocks until some input may have arrived (a backend without more input
  // throws ProgramEnd).
  virtual void WaitEvent() = 0;
  // The pointer as late as the backend can read it.
  virtual MouseState ReadMouseState() = 0;

  uint64_t framesShown_ = 0;

 private:
  void DrawGlyph(int row, int column, char c);
  void PutChar(char c);
  void NewLine();
  void ScrollUp();

  VideoMode mode_ = VideoMode::Graphics320x200;
  DisplayFrame frame_{};
  VgaFrame vga_{};
  Palette palette_{};
  int cursorRow_ = 1, cursorColumn_ = 1;
  uint8_t textColour_ = 15;
  // What each text cell holds, for TextRow(); 80 x 30 covers both grids.
  std::array<std::array<char, 80>, 30> cells_{};

  // A small ring: the game takes keys far faster than anyone types.
  std::array<int, 64> keys_{};
  std::size_t keyHead_ = 0, keyCount_ = 0;
  uint64_t keyPresses_ = 0;  // every press counts, so a wait sees a new one
  InputObserver* inputObserver_ = nullptr;
};

}  // namespace poprange
