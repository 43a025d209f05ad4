#include "theme_preview.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "files/png.hpp"
#include "platform/picture.hpp"

namespace poprange::themes {

namespace {

using Canvas = std::array<uint8_t, kSheetWidth * kSheetHeight>;

// A fixed sequence, so a preview changes only when the art does.
struct Dice {
  uint32_t state = 0x2545F491u;
  double Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 4294967296.0;
  }
  int Below(int n) { return static_cast<int>(Next() * n); }
};

// What the game shows for a sheet colour: the loader keeps 6 bits.
uint8_t Shown(uint8_t c) { return Expand6(static_cast<uint8_t>(c / 4)); }

void Blit(Canvas& canvas, const Sheet& sheet, Rect src, int x, int y) {
  for (int j = 0; j < src.h; ++j) {
    for (int i = 0; i < src.w; ++i) {
      const uint8_t c = sheet.pixels[static_cast<std::size_t>((src.y + j) * kSheetWidth + src.x + i)];
      const int sx = x + i, sy = y + j;
      if (c == 0 || sx < 0 || sy < 0 || sx >= kSheetWidth || sy >= kSheetHeight) continue;
      canvas[static_cast<std::size_t>(sy * kSheetWidth + sx)] = c;
    }
  }
}

// The game puts character k of a number at x + 9k.
void Digits(Canvas& canvas, const Sheet& sheet, std::string_view text, int x, int y) {
  for (std::size_t k = 1; k <= text.size(); ++k) {
    Blit(canvas, sheet, PlaceDigit(text[k - 1] - '0'), x + 9 * static_cast<int>(k), y);
  }
}

// The ground tile of each 32 x 32 cell of the backdrop.
using Cells = std::array<std::array<int, 7>, 10>;

// The backdrop, composed like the game's: a ground tile per cell, then 1000
// decorations; then marks left by earlier shots and by hit sparks that came down.
Cells PaintBackdrop(Canvas& screen, const Sheet& sheet) {
  Dice dice;
  Cells cell{};
  for (int c = 0; c < 10; ++c) {
    for (int r = 0; r < 7; ++r) {
      cell[c][r] = dice.Below(3);
      Blit(screen, sheet, PlaceGround(cell[c][r]), 32 * c, 32 * r);
    }
  }
  for (int i = 0; i < 1000; ++i) {
    const int slot = dice.Below(3);
    const int x = dice.Below(340) - 20;
    const int y = dice.Below(240) - 20;
    Blit(screen, sheet, PlaceDecoration(slot), x, y);
  }
  for (int i = 0; i < 14; ++i) Blit(screen, sheet, PlaceSpark(0), dice.Below(300) + 10, dice.Below(180) + 10);
  for (int i = 0; i < 30; ++i)
    Blit(screen, sheet, PlaceSpark(4 + dice.Below(3)), dice.Below(300) + 10, dice.Below(180) + 10);
  return cell;
}

void PaintTargetsAndSparks(Canvas& screen, const Sheet& sheet) {
  // Every target frame side by side across the middle, a few more fully up.
  for (int f = 0; f < 9; ++f) Blit(screen, sheet, PlaceTarget(f), 4 + 35 * f, 84);
  const std::array<std::array<int, 2>, 4> more = {{{150, 40}, {200, 128}, {112, 150}, {250, 20}}};
  for (const auto& p : more) Blit(screen, sheet, PlaceTarget(4), p[0], p[1]);

  // Sparks in flight: shot sparks near a crosshair, hit sparks off frame 5.
  for (int i = 0; i < 6; ++i) Blit(screen, sheet, PlaceSpark(1 + i % 3), 196 + 7 * i - 14, 58 - (i % 2) * 8);
  for (int i = 0; i < 7; ++i) Blit(screen, sheet, PlaceSpark(4 + i % 3), 4 + 35 * 5 + 4 * i, 76 - (i * 5) % 11);
}

// A resting crosshair over one cell of each ground tile, the two recoil
// pictures elsewhere, and one aimed at a target.
void PaintCrosshairs(Canvas& screen, const Sheet& sheet, const Cells& cell) {
  for (int want = 0; want < 3; ++want) {
    bool done = false;
    for (int c = 3; c < 8 && !done; ++c) {
      for (int r = 4; r < 6 && !done; ++r) {
        if (cell[c][r] == want) {
          Blit(screen, sheet, PlaceCrosshair(0), 32 * c, 32 * r + 8);
          done = true;
        }
      }
    }
  }
  Blit(screen, sheet, PlaceCrosshair(1), 180, 40);
  Blit(screen, sheet, PlaceCrosshair(2), 40, 140);
  Blit(screen, sheet, PlaceCrosshair(0), 150 + 4, 40 - 3);
}

// The panels at the corners the game starts them toward, shells in every stage.
void PaintPanels(Canvas& screen, const Sheet& sheet) {
  const int ammoX = 0, ammoY = 0, scoreX = 268, scoreY = 148;
  Blit(screen, sheet, PlaceAmmoPanel(0), ammoX, ammoY);
  Blit(screen, sheet, PlaceScorePanel(0), scoreX, scoreY);
  const std::array<int, 11> shells = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5};
  for (int i = 0; i < 11; ++i) Blit(screen, sheet, PlaceShell(shells[i]), ammoX + 27 + 6 * i, ammoY + 15);
  Digits(screen, sheet, "12", scoreX + 24, scoreY + 35);
  Digits(screen, sheet, "28340", scoreX - 8, scoreY + 14);
  Digits(screen, sheet, "59", ammoX - 2, ammoY + 8);
}

bool WriteScaled(const std::filesystem::path& png, int scale, const Sheet& sheet, const Canvas& canvas,
                 bool checkerForClear) {
  const int w = kSheetWidth * scale, h = kSheetHeight * scale;
  std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t c = canvas[static_cast<std::size_t>((y / scale) * kSheetWidth + x / scale)];
      uint8_t* out = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      if (c == 0 && checkerForClear) {
        const uint8_t grey = ((x / scale / 4 + y / scale / 4) % 2) ? 0x30 : 0x20;
        out[0] = out[1] = out[2] = grey;
        continue;
      }
      for (int k = 0; k < 3; ++k) out[k] = Shown(sheet.rgb[3 * c + k]);
    }
  }
  return WritePng(png, static_cast<std::size_t>(w), static_cast<std::size_t>(h), rgb.data());
}

}  // namespace

bool WriteSheetPreview(const Sheet& sheet, const std::filesystem::path& png, int scale) {
  return WriteScaled(png, scale, sheet, sheet.pixels, true);
}

bool WriteScreenPreview(const Sheet& sheet, const std::filesystem::path& png, int scale) {
  Canvas screen{};
  const Cells cells = PaintBackdrop(screen, sheet);
  PaintTargetsAndSparks(screen, sheet);
  PaintCrosshairs(screen, sheet, cells);
  PaintPanels(screen, sheet);
  return WriteScaled(png, scale, sheet, screen, false);
}

}  // namespace poprange::themes
