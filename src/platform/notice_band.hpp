// A notice as a port draws it over its picture: in the one font, light on a
// dark band, so that no palette of a sheet can hide it, at the place
// PlaceNotice gives. The band's pixels are made once for each change, for a
// port to upload or to blend straight into a screen's own pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/screen_layout.hpp"
#include "platform/surface_scale.hpp"

namespace poprange {

class NoticeBand {
 public:
  static constexpr int kChars = 160;

  // The words, UTF-8, each character as the PC's byte ('?' for one it has
  // not), at most kChars; false when they are the ones already kept.
  bool Set(std::string_view utf8);
  bool Empty() const { return length_ == 0; }

  // Where the band goes over picture on an output of outWidth x outHeight;
  // its pixels are made again when its lines change.
  const NoticePlace& Place(const PictureRect& picture, int outWidth, int outHeight);
  // The band's pixels after Place, 0xAARRGGBB in rows of
  // NoticeWidth(place.chars) words; Version() counts each change of them.
  const uint32_t* Pixels() const { return pixels_.data(); }
  uint32_t Version() const { return version_; }
  // The band after Place over the target's own pixels, blended, cut at its edges.
  void BlendOnto(const PixelTarget& target) const;

 private:
  void Fill();

  std::array<char, kChars> text_{};
  int length_ = 0;
  NoticePlace place_;
  // The lines now in pixels_; none drawn to make them again.
  std::array<NoticeLine, kNoticeLines> drawn_{};
  int drawnLines_ = -1;
  bool drawnCut_ = false;
  uint32_t version_ = 0;
  std::array<uint32_t, static_cast<std::size_t>(NoticeWidth(kChars)) * NoticeHeight(kNoticeLines)> pixels_{};
};

}  // namespace poprange
