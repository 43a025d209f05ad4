#include "text/text_effects.hpp"

namespace poprange {

void PrintCentred(Context& ctx, std::string_view text) {
  const int row = ctx.platform.CursorRow();
  int column = 40 - static_cast<int>(text.size()) / 2;
  if (column < 1) column = 1;  // too long to centre: show it from the left rather than fail
  ctx.platform.PlaceCursor(row, column);
  ctx.platform.WriteLine(text);
}

void WaitTenths(Context& ctx, double n) {
  // The game's clock never goes back at midnight, so the wait always ends.
  const double start = ReadClock(ctx);
  const double deadline = n / 10.0 + start;
  while (ReadClock(ctx) < deadline) {
  }
}

void TypeText(Context& ctx, std::string_view text, double n) {
  const int row = ctx.platform.CursorRow();
  for (std::size_t i = 1; i <= text.size(); ++i) {
    // A letter beyond the row's end has nowhere to go: stop typing there.
    if (!ctx.platform.PlaceCursor(row, static_cast<int>(i))) return;
    ctx.platform.WriteLine(text.substr(i - 1, 1));
    WaitTenths(ctx, n);
  }
}

}  // namespace poprange
