// The options as the manual page documents them. The table is made at build
// time from data/manual/poprange.txt, the one source of the manual page and
// of --help's option list.
#pragma once

#include <span>

namespace poprange {

struct OptionDoc {
  const char* name;   // "--seed"
  char letter;        // 'h' for -h, or 0
  const char* value;  // "N", or "" for a switch
  const char* summary;
};

std::span<const OptionDoc> DocumentedOptions();

}  // namespace poprange
