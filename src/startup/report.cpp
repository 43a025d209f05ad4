#include <string>
#include <vector>

#include "platform/console.hpp"
#include "startup/startup.hpp"
#include "text/text_effects.hpp"

namespace poprange {

void ReportSheetProblem(Context& ctx, const std::string& message, const std::vector<std::string>& notes) {
  ctx.platform.SetMode(VideoMode::Vga640x480);
  ctx.platform.SetTextColour(7);
  PrintCentred(ctx, message);
  WriteErrorLine(message);
  for (const std::string& note : notes) WriteErrorLine(note);
  ctx.platform.WaitForKey();
}

}  // namespace poprange
