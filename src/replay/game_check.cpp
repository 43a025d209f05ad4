/*
 * Folds each frame's trace line into one running CRC, so call order matters.
 */
#include "replay/game_check.hpp"

#include "replay/crc32.hpp"

namespace poprange {

uint32_t GameCheck::Add(const Context& ctx, uint64_t frame) {
  const std::string_view line = format_.Frame(ctx, frame);
  crc_ = Crc32(crc_, line.data(), line.size());
  return crc_;
}

}  // namespace poprange
