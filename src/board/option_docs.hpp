// The board's options as its manual page documents them; the table is made
// at build time from data/manual/poprange-board.txt.
#pragma once

#include <span>

namespace poprange::board {

struct OptionDoc {
  const char* name;   // "--listen"
  char letter;        // 'h' for -h, or 0
  const char* value;  // "HOST:PORT", or "" for a switch
  const char* summary;
};

std::span<const OptionDoc> DocumentedOptions();

}  // namespace poprange::board
