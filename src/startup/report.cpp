#include <algorithm>
#include <string>
#include <vector>

#include "files/console.hpp"
#include "machine/notices.hpp"
#include "startup/startup.hpp"
#include "text/text_effects.hpp"

namespace poprange {

Task<Flow> ReportSheetProblem(Machine& machine, std::string message, std::string advice, std::vector<std::string> notes,
                              std::vector<std::string> help) {
  machine.SetMode(VideoMode::Vga640x480);
  machine.text.SetTextColour(7);
  // Each line centred, in rows broken at blanks where it is too long for one.
  auto show = [&](std::string_view line) {
    for (std::string_view row : WrapAtBlanks(line, static_cast<std::size_t>(machine.text.Columns())))
      PrintCentred(machine, row);
    WriteErrorLine(line);
  };
  show(message);
  // The advice under the message, line by line.
  for (std::size_t start = 0; start < advice.size();) {
    const std::size_t end = std::min(advice.find('\n', start), advice.size());
    show(std::string_view(advice).substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& note : notes) WriteErrorLine(note);
  if (!help.empty()) machine.text.WriteLine("");
  for (const std::string& line : help)
    for (std::string_view row : WrapAtBlanks(line, static_cast<std::size_t>(machine.text.Columns())))
      PrintCentred(machine, row);
  co_return co_await machine.WaitForKey(kWaitEnd);
}

}  // namespace poprange
