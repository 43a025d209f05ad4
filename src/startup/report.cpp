#include <cstdio>
#include <string>

#include "startup/startup.hpp"
#include "text/text_effects.hpp"

namespace poprange {

namespace {

// The theme name comes from the command line: its control characters are
// shown as \xNN rather than sent to the terminal as commands.
std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u != 127) {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      out += escaped;
    }
  }
  return out;
}

}  // namespace

void ReportSheetProblem(Context& ctx, const std::string& message) {
  ctx.platform.SetMode(VideoMode::Vga640x480);
  ctx.platform.SetTextColour(7);
  PrintCentred(ctx, message);
  std::fprintf(stderr, "%s\n", Printable(message).c_str());
  ctx.platform.WaitForKey();
}

}  // namespace poprange
