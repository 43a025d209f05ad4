/*
 * Paints the backdrop from the tile bank: ground tiles in a full grid, then a thousand decorations
 * over them, with a countdown printed on the way.
 */
#include <string>

#include "graphics/drawing.hpp"
#include "startup/startup.hpp"

namespace poprange {

void ComposeBackdrop(Context& ctx) {
  for (int c = 0; c <= 9; ++c)
    for (int r = 0; r <= 6; ++r) {
      const int slot = ctx.random.Below(3);
      DrawImage(ctx.tileBank, slot, ctx.backdrop, static_cast<int16_t>(32 * c), static_cast<int16_t>(32 * r), 0);
    }
  for (int i = 0; i <= 999; ++i) {
    const int slot = ctx.random.Below(3) + 3;
    const int x = ctx.random.Below(340) - 20;
    const int y = ctx.random.Below(240) - 20;
    DrawImage(ctx.tileBank, slot, ctx.backdrop, static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    if (i % 100 == 0) {
      // i = 0 prints ten dots and 10, i = 900 one dot and 1.
      const int left = 10 - i / 100;
      ctx.machine.WriteLine(std::string(static_cast<std::size_t>(left), '.') + std::to_string(left));
    }
  }
}

}  // namespace poprange
