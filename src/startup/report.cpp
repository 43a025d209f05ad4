#include <string>
#include <vector>

#include "platform/console.hpp"
#include "startup/startup.hpp"
#include "text/text_effects.hpp"

namespace poprange {

Flow ReportSheetProblem(Machine& machine, const std::string& message, const std::vector<std::string>& notes) {
  machine.SetMode(VideoMode::Vga640x480);
  machine.text.SetTextColour(7);
  PrintCentred(machine, message);
  WriteErrorLine(message);
  for (const std::string& note : notes) WriteErrorLine(note);
  return machine.WaitForKey();
}

}  // namespace poprange
