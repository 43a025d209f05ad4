#include "replay/game_check.hpp"

#include <zlib.h>

namespace poprange {

uint32_t GameCheck::Add(const Context& ctx, uint64_t frame) {
  const std::string_view line = format_.Frame(ctx, frame);
  crc_ =
      static_cast<uint32_t>(crc32(crc_, reinterpret_cast<const Bytef*>(line.data()), static_cast<uInt>(line.size())));
  return crc_;
}

}  // namespace poprange
