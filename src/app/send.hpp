// --send URL FILE: a recording sent to a board of best games
// (docs/board.md), and its answer told: the place it got, or why the board
// refused it. Nothing is sent unless the player asks for it so.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/options.hpp"

namespace poprange {

// The board's games address for what the player typed: URL/api/games,
// unless it names that already. Empty for what is no http:// or https://.
std::string BoardGamesUrl(std::string_view url);

// The answer of a board, for the player, in one line: status and body as
// the board gave them (anybody's bytes: control characters are shown as
// \xNN).
std::string BoardAnswerLine(const std::string& file, const std::string& url, long status, const std::string& body);

// What a board answered a POST, or why there was no answer.
struct BoardReply {
  bool answered = false;
  long status = 0;
  std::string body;
  std::string why;  // when not answered: the HTTP client's words
};

// POSTs `body` to `url` and reads the answer, within `seconds`. The client
// is in the program that links libcurl (board_post.cpp), so the rest of the
// program asks through this.
using BoardPost = BoardReply (*)(const std::string& url, std::string_view body, long seconds);

// libcurl's: HTTP and HTTPS only, answers of at most 64 KB.
BoardReply PostOverHttp(const std::string& url, std::string_view body, long seconds);

// The whole command; 0 when the board took the game.
int RunSend(const Options& options, BoardPost post);

// --board URL: the seed and its token the board gives, put in options as
// --seed and --seed-token would; the exit status when there is none.
std::optional<int> TakeBoardSeed(Options& options, BoardPost post);

// A board's answer to POST /api/seeds, read into options; false when it is
// not one.
bool ReadGivenSeed(const std::string& answer, Options& options);

}  // namespace poprange
