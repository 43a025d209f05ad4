// What the board shows: the boards as a page, and JSON for tools. Every name
// is shown as UTF-8 from the game's code page 437, and escaped for where it
// goes.
#pragma once

#include <string>
#include <vector>

#include "board/http.hpp"
#include "board/judge.hpp"
#include "board/store.hpp"

namespace poprange::board {

// The best games a board shows, and the most a page of JSON gives.
inline constexpr int64_t kBoardRows = 100;

// What every page of the board carries: the page's own policy.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' blob: data:; "
    "connect-src 'self'; worker-src 'self'; manifest-src 'self'; object-src 'none'; base-uri 'self'; "
    "frame-ancestors 'none'";

struct ThemeBoard {
  std::string theme;
  std::vector<GameRow> ranked, otherPaces;
};

// rule: what the footer says a game needs to be ranked.
Response IndexPage(const std::vector<ThemeBoard>& boards, bool servesPage, RankRule rule);
Response BoardStyle();

std::string RefusalJson(const Judgement& j);
// seedNote: why a seed sent with the game did not seed it; empty for none.
std::string AcceptedJson(const GameRow& game, bool fresh, const std::string& seedNote = {});
std::string BoardListJson(const std::string& theme, bool ranked, int64_t offset, const std::vector<GameRow>& games);
std::string GameDetailJson(const GameRow& game);

}  // namespace poprange::board
