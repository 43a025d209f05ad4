/*
 * Turns a notice's words into pixels and blends them over a picture. Set keeps the words as the
 * PC's bytes, Place lays them out for an output and has Fill redraw the band when words or lines
 * differ from those drawn, and BlendOnto reads that placement and those pixels. So Place comes
 * after Set and before BlendOnto.
 */
#include "platform/notice_band.hpp"

#include <algorithm>
#include <string>

#include "platform/font.hpp"
#include "platform/pc_text.hpp"

namespace poprange {

bool NoticeBand::Set(std::string_view utf8) {
  const std::string pc = Utf8ToPc(utf8, '?');
  const std::string_view text = std::string_view(pc).substr(0, text_.size());
  if (std::string_view(text_.data(), static_cast<std::size_t>(length_)) == text) return false;
  std::copy(text.begin(), text.end(), text_.data());
  length_ = static_cast<int>(text.size());
  // -1 stands for nothing drawn, so the next Place redraws even when the new words break at the
  // same places.
  drawnLines_ = -1;
  return true;
}

const NoticePlace& NoticeBand::Place(const PictureRect& picture, int outWidth, int outHeight) {
  place_ = PlaceNotice(std::string_view(text_.data(), static_cast<std::size_t>(length_)), picture, outWidth, outHeight);
  if (place_.lines != drawnLines_ || place_.line != drawn_ || place_.cut != drawnCut_) Fill();
  return place_;
}

// A line too long for the output keeps its end, where a file's name is.
void NoticeBand::Fill() {
  constexpr uint32_t kInk = 0xFFFFF4C0u, kBand = 0xE8101820u;
  const int w = NoticeWidth(place_.chars);
  std::fill_n(pixels_.data(), static_cast<std::size_t>(w) * NoticeHeight(place_.lines), kBand);
  for (int l = 0; l < place_.lines; ++l) {
    const NoticeLine& line = place_.line[static_cast<std::size_t>(l)];
    // Half a glyph, 4 pixels, for each character the line is short of the band: 10 characters in a
    // band of 20 start at 4 + 40 = 44.
    const int left = 4 + (place_.chars - line.chars) * 4;  // each line centred
    for (int i = 0; i < line.chars; ++i) {
      const bool cut = place_.cut && i < 3;
      const auto c = static_cast<unsigned char>(cut ? '.' : text_[static_cast<std::size_t>(line.start + i)]);
      const std::array<uint8_t, 8>& glyph = Glyph(c);
      for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx)
          if ((glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx)) != 0)
            pixels_[static_cast<std::size_t>((gy + 2 + 10 * l) * w + left + i * 8 + gx)] = kInk;
    }
  }
  drawn_ = place_.line;
  drawnLines_ = place_.lines;
  drawnCut_ = place_.cut;
  ++version_;
}

void NoticeBand::BlendOnto(const PixelTarget& target) const {
  const PictureRect& r = place_.rect;
  const int w = NoticeWidth(place_.chars);
  for (int y = 0; y < r.h && r.y + y < target.height; ++y) {
    uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(r.y + y) * target.pitch + r.x;
    const uint32_t* src = pixels_.data() + static_cast<std::size_t>(y / place_.scale) * w;
    for (int x = 0; x < r.w && r.x + x < target.width; ++x) {
      const uint32_t s = src[x / place_.scale], d = row[x], a = s >> 24;
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = s >> shift & 0xFF, dc = d >> shift & 0xFF;
        // Ink at alpha 255 replaces the picture; the band at 232 lets a little through: its blue
        // of 32 over 255 gives (32 * 232 + 255 * 23) / 255 = 52.
        out |= ((sc * a + dc * (255 - a)) / 255) << shift;
      }
      row[x] = out;
    }
  }
}

}  // namespace poprange
