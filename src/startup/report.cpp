#include <algorithm>
#include <string>
#include <vector>

#include "files/console.hpp"
#include "startup/startup.hpp"
#include "text/text_effects.hpp"

namespace poprange {

Flow ReportSheetProblem(Machine& machine, const std::string& message, std::string_view advice,
                        const std::vector<std::string>& notes) {
  machine.SetMode(VideoMode::Vga640x480);
  machine.text.SetTextColour(7);
  PrintCentred(machine, message);
  WriteErrorLine(message);
  // Each line of advice centred under the message.
  for (std::size_t start = 0; start < advice.size();) {
    const std::size_t end = std::min(advice.find('\n', start), advice.size());
    PrintCentred(machine, advice.substr(start, end - start));
    WriteErrorLine(advice.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& note : notes) WriteErrorLine(note);
  return machine.WaitForKey();
}

}  // namespace poprange
