// The plain host: runs a task to its end, taking turns with the machine and
// sleeping between them (a window's loop, headless runs, --verify, --bench,
// the tests). A page takes the same turns from its animation frames.
#pragma once

#include <utility>

#include "machine/machine.hpp"
#include "platform/task.hpp"

namespace poprange {

template <typename T>
T RunToEnd(Machine& machine, Task<T> task) {
  machine.Begin(task.Start());
  while (!task.Done()) machine.SleepUntil(machine.Step());
  return std::move(task.Result());
}

}  // namespace poprange
