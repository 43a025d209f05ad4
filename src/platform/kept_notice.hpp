// A port's copy of the notice now shown, in every device's words, so that
// it can say it again in other words when the player picks up another
// device. Fixed room: keeping one at a wait allocates nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/platform.hpp"

namespace poprange {

class KeptNotice {
 public:
  static constexpr std::size_t kLongest = 160;

  void Keep(const Notice& notice) {
    typing_ = notice.typing;
    for (std::size_t d = 0; d < kDevices; ++d) {
      const std::string_view said = notice.For(static_cast<Device>(d));
      lengths_[d] = std::min(said.size(), kLongest);
      std::copy_n(said.data(), lengths_[d], words_[d].data());
    }
  }
  std::string_view For(Device device) const {
    const auto d = static_cast<std::size_t>(device);
    return {words_[d].data(), lengths_[d]};
  }
  bool Typing() const { return typing_; }

 private:
  static constexpr std::size_t kDevices = 3;
  std::array<std::array<char, kLongest>, kDevices> words_{};
  std::array<std::size_t, kDevices> lengths_{};
  bool typing_ = false;
};

}  // namespace poprange
