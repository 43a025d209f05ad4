#include <string>

#include "platform/console.hpp"
#include "startup/startup.hpp"
#include "text/text_effects.hpp"

namespace poprange {

Flow ReportSheetProblem(Machine& machine, const std::string& message) {
  machine.SetMode(VideoMode::Vga640x480);
  machine.text.SetTextColour(7);
  PrintCentred(machine, message);
  WriteErrorLine(message);
  return machine.WaitForKey();
}

}  // namespace poprange
