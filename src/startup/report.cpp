#include <algorithm>
#include <string>

#include "platform/console.hpp"
#include "startup/startup.hpp"
#include "text/text_effects.hpp"

namespace poprange {

void ReportSheetProblem(Context& ctx, const std::string& message, std::string_view advice) {
  ctx.platform.SetMode(VideoMode::Vga640x480);
  ctx.platform.SetTextColour(7);
  PrintCentred(ctx, message);
  WriteErrorLine(message);
  // Each line of advice centred under the message.
  for (std::size_t start = 0; start < advice.size();) {
    const std::size_t end = std::min(advice.find('\n', start), advice.size());
    PrintCentred(ctx, advice.substr(start, end - start));
    WriteErrorLine(advice.substr(start, end - start));
    start = end + 1;
  }
  ctx.platform.WaitForKey();
}

}  // namespace poprange
