// The plain host: runs a task to its end on the machine's port, serving
// each wait as the run asks. Headless runs, --verify and the tests drive the
// run this way; a page drives the same steps from its animation frames.
#pragma once

#include <utility>

#include "machine/machine.hpp"
#include "platform/task.hpp"

namespace poprange {

template <typename T>
T RunToEnd(Machine& machine, Task<T> task) {
  machine.Begin(task.Start());
  machine.Resume();
  while (!task.Done()) {
    machine.ServeWait();
    machine.Resume();
  }
  return std::move(task.Result());
}

}  // namespace poprange
