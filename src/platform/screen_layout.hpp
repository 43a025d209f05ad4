// Where the picture sits in the window and where the pointer lands on it.
// Plain arithmetic, no SDL, so the tests can pin it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/mouse_reading.hpp"
#include "platform/picture.hpp"

namespace poprange {

// A rectangle in drawable (physical) pixels.
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PictureRect&) const = default;
};

// The rows the game's 320 x 200 screen takes: 240 in the 4:3 view.
constexpr int ShownHeight(bool aspect) { return aspect ? 240 : kScreenHeight; }

// The window's scale at start: the largest whole multiple of the picture
// that fits the room, or the one asked for if that is no larger; never
// below 1. A scale asked for that does not fit would open a window larger
// than the screen.
constexpr int WindowScale(int requested, int roomWidth, int roomHeight, int pictureWidth, int pictureHeight) {
  const int fits = std::max(std::min(roomWidth / pictureWidth, roomHeight / pictureHeight), 1);
  return requested > 0 ? std::min(requested, fits) : fits;
}

// Room left on a screen for a window's frame and title bar.
inline constexpr int kFrameAllowanceWidth = 16;
inline constexpr int kFrameAllowanceHeight = 40;

// The screen a window opens on: the first that holds the point (where the
// pointer is, so where the player looks), else the first of all.
constexpr std::size_t ScreenAt(std::span<const PictureRect> screens, int x, int y) {
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const PictureRect& s = screens[i];
    if (x >= s.x && y >= s.y && x < s.x + s.w && y < s.y + s.h) return i;
  }
  return 0;
}

// The scale a window opens at on a screen whose usable area (less its
// panels and docks) is usable: the game's screen with its frame fits.
constexpr int OpeningScale(int requested, const PictureRect& usable, bool aspect) {
  return WindowScale(requested, usable.w - kFrameAllowanceWidth, usable.h - kFrameAllowanceHeight, kScreenWidth,
                     ShownHeight(aspect));
}

// The largest whole multiple of the picture that fits the output, centred,
// so every source pixel becomes the same square of screen pixels. An output
// smaller than the picture still shows all of it, shrunk with its shape kept.
inline PictureRect PlacePicture(int outWidth, int outHeight, int pictureWidth, int pictureHeight) {
  PictureRect r;
  if (outWidth <= 0 || outHeight <= 0) return r;
  const int scale = std::min(outWidth / pictureWidth, outHeight / pictureHeight);
  if (scale >= 1) {
    r.w = pictureWidth * scale;
    r.h = pictureHeight * scale;
  } else {
    const double f =
        std::min(static_cast<double>(outWidth) / pictureWidth, static_cast<double>(outHeight) / pictureHeight);
    r.w = std::clamp(static_cast<int>(std::lround(pictureWidth * f)), 1, outWidth);
    r.h = std::clamp(static_cast<int>(std::lround(pictureHeight * f)), 1, outHeight);
  }
  r.x = (outWidth - r.w) / 2;
  r.y = (outHeight - r.h) / 2;
  return r;
}

// Where a picture of this width goes on an output: the 640 x 480 text
// screen as itself, the game's screen as itself or in the 4:3 view.
inline PictureRect PlaceScreen(int outWidth, int outHeight, int pictureWidth, bool aspect) {
  if (pictureWidth == kVgaWidth) return PlacePicture(outWidth, outHeight, kVgaWidth, kVgaHeight);
  return PlacePicture(outWidth, outHeight, kScreenWidth, ShownHeight(aspect));
}

// For the 4:3 view: the whole multiple the 320-wide picture is blown up by
// (nearest) before the smooth stretch onto rect. Matching the width keeps
// columns sharp, so only the 5:6 vertical stretch is interpolated.
constexpr int PrescaleFactor(int rectWidth, int pictureWidth, int maxFactor) {
  return std::clamp(rectWidth / pictureWidth, 1, std::max(maxFactor, 1));
}

// A window coordinate in drawable pixels (hi-DPI windows have more pixels
// than points).
constexpr double WindowToDrawable(double windowCoord, int windowSize, int drawableSize) {
  return windowSize > 0 ? windowCoord * drawableSize / windowSize : windowCoord;
}

// The mouse driver's coordinates over the 320 x 200 screen: x 0..639 (two
// units per pixel), y 0..199, clamped to the picture.
struct DriverPoint {
  int16_t x = 0, y = 0;
};

// A point from the top-left corner of a picture shown width x height, in
// the screen's own units (a page's CSS pixels need not be whole).
inline DriverPoint PointOnPicture(double x, double y, double width, double height) {
  if (width <= 0 || height <= 0) return {};
  const double dx = std::floor(x * (kMouseMaxX + 1.0) / width);
  const double dy = std::floor(y * (kMouseMaxY + 1.0) / height);
  return {static_cast<int16_t>(std::clamp(dx, 0.0, double{kMouseMaxX})),
          static_cast<int16_t>(std::clamp(dy, 0.0, double{kMouseMaxY}))};
}

inline DriverPoint PointerToDriver(double px, double py, const PictureRect& picture) {
  return PointOnPicture(px - picture.x, py - picture.y, picture.w, picture.h);
}

// A pointer the system holds still moves the crosshair by its motion: what
// a motion comes to in driver units, whole, with the part of a unit not yet
// moved kept for the next one, so a slow hand still moves it.
class DriverMotion {
 public:
  DriverPoint Add(double unitsX, double unitsY) {
    restX_ += unitsX;
    restY_ += unitsY;
    const double wholeX = std::trunc(restX_), wholeY = std::trunc(restY_);
    restX_ -= wholeX;
    restY_ -= wholeY;
    return {static_cast<int16_t>(wholeX), static_cast<int16_t>(wholeY)};
  }

 private:
  double restX_ = 0, restY_ = 0;
};

inline bool Inside(double px, double py, const PictureRect& r) {
  return px >= r.x && py >= r.y && px < r.x + r.w && py < r.y + r.h;
}

// The notice's band: lines of n characters of 8 x 8, each line 10 pixels
// high, with half a cell around them.
constexpr int NoticeWidth(int chars) { return chars * 8 + 8; }
constexpr int NoticeHeight(int lines) { return 2 + 10 * lines; }
inline constexpr int kNoticeHeight = NoticeHeight(1);
inline constexpr int kNoticeLines = 3;

struct NoticeLine {
  int start = 0, chars = 0;
  bool operator==(const NoticeLine&) const = default;
};

// Where a notice goes: at the picture's whole scale, as large as the game's
// own text, in as many as three lines broken at blanks (smaller only where
// even three would not hold it), centred, in the band below
// the picture when there is room, else over its foot. A text that fits no
// way keeps what fits of its end in one line, "..." first (cut).
struct NoticePlace {
  int scale = 1, chars = 0;  // chars: the widest line's
  int lines = 1;
  std::array<NoticeLine, kNoticeLines> line{};
  bool cut = false;
  PictureRect rect;
};

// The text broken at blanks into lines of at most perLine characters (a word
// longer than a line, a file's path, where the line ends); false when it
// takes more than kNoticeLines.
constexpr bool BreakNotice(std::string_view text, int perLine, NoticePlace& p) {
  const int n = static_cast<int>(text.size());
  int start = 0;
  p.lines = 0;
  while (start < n || p.lines == 0) {
    if (p.lines == kNoticeLines || perLine <= 0) return false;
    int end = std::min(n, start + perLine);
    if (end < n) {
      int blank = end;
      while (blank > start && text[static_cast<std::size_t>(blank)] != ' ') --blank;
      if (blank > start) end = blank;
    }
    p.line[static_cast<std::size_t>(p.lines++)] = {start, end - start};
    start = end;
    while (start < n && text[static_cast<std::size_t>(start)] == ' ') ++start;
  }
  return true;
}

constexpr NoticePlace PlaceNotice(std::string_view text, const PictureRect& picture, int outWidth, int outHeight) {
  NoticePlace p;
  const int length = static_cast<int>(text.size());
  p.scale = std::max(1, picture.w / 320);
  while (!BreakNotice(text, (outWidth / p.scale - 8) / 8, p) && p.scale > 1) --p.scale;
  if (!BreakNotice(text, (outWidth / p.scale - 8) / 8, p)) {
    p.lines = 1;
    const int fits = std::clamp((outWidth / p.scale - 8) / 8, 0, length);
    p.line[0] = {length - fits, fits};
    p.cut = fits < length;
  }
  p.chars = 0;
  for (int i = 0; i < p.lines; ++i) p.chars = std::max(p.chars, p.line[static_cast<std::size_t>(i)].chars);
  p.rect.w = NoticeWidth(p.chars) * p.scale;
  p.rect.h = NoticeHeight(p.lines) * p.scale;
  p.rect.x = std::max(0, (outWidth - p.rect.w) / 2);
  const int foot = picture.y + picture.h;
  p.rect.y = std::max(0, outHeight - foot >= p.rect.h ? foot : foot - p.rect.h - p.scale);
  return p;
}

}  // namespace poprange
