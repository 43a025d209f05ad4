// Another machine's table joined to this one's (--import, the page's Import).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "scores/score_table.hpp"
#include "scores/table_place.hpp"

namespace poprange {

// A theme's table as another machine kept it (an archive of its high/):
// its rows, and the recordings kept with them.
struct TableToMerge {
  HighScoreTable table;
  std::array<std::optional<std::string>, kTableRows> recordings{};
};

struct Merged {
  int joined = 0;       // rows of the other table now in this one
  std::string problem;  // empty when the table is saved (or had nothing to take)
};

// The rows of other join the table at place as the games that made them
// would, ending together with every game that saved there: under the
// table's lock, the table read again, each row put in below the equal scores
// it finds, the kept recordings following their rows, all saved in one set
// with the save's journal. A row the table holds already (the same name,
// score and recording) is not taken twice.
Merged MergeTable(const TablePlace& place, const TableToMerge& other);

}  // namespace poprange
