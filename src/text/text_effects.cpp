#include "text/text_effects.hpp"

namespace poprange {

void PrintCentred(Machine& machine, std::string_view text) {
  const int row = machine.text.CursorRow();
  int column = 40 - static_cast<int>(text.size()) / 2;
  if (column < 1) column = 1;  // too long to centre: show it from the left rather than fail
  machine.text.PlaceCursor(row, column);
  machine.WriteLine(text);
}

Task<Flow> WaitTenths(Machine& machine, double n) {
  // The machine's clock never goes back at midnight, so the wait always ends.
  const double start = machine.ReadClock();
  const double deadline = n / 10.0 + start;
  while (machine.ReadClock() < deadline) {
    co_await machine.Turn();
    if (machine.Status() != Flow::Go) co_return machine.Status();
    machine.TakeRepeatedReadings();
  }
  co_return Flow::Go;
}

Task<Flow> TypeText(Machine& machine, std::string_view text, double n) {
  const int row = machine.text.CursorRow();
  for (std::size_t i = 1; i <= text.size(); ++i) {
    // A letter beyond the row's end has nowhere to go: stop typing there.
    if (!machine.text.PlaceCursor(row, static_cast<int>(i))) co_return Flow::Go;
    machine.WriteLine(text.substr(i - 1, 1));
    if (co_await WaitTenths(machine, n) != Flow::Go) co_return machine.Status();
  }
  co_return Flow::Go;
}

}  // namespace poprange
