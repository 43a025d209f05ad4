// poprange-board's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/board.hpp"

namespace poprange::board {

struct BoardOptions {
  std::string listen = "127.0.0.1:8080";
  std::string database;  // empty: board.db in the per-user folder
  std::string dataDir;   // empty: found as the game finds its data
  std::string site;
  std::string addTheme;
  std::optional<int64_t> remove, removeName;
  unsigned workers = 0;
  std::size_t queue = 0;
  int sendsPerMinute = 30;
  std::vector<std::string> origins;
  std::string trustProxy;
  bool rankSeededOnly = false;
  bool help = false, version = false;
};

struct ParsedBoardOptions {
  BoardOptions options;
  std::string error;  // empty when parsed
};

ParsedBoardOptions ParseBoardOptions(const std::vector<std::string>& args);

// --help's text, from the manual's option list.
std::string BoardHelp();

}  // namespace poprange::board
