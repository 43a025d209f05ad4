// Seeds the board hands out: a seed and the time it was given, signed with
// the board's key (kept in the database, so every server of a board shares
// it). A game played on such a seed and sent with its token can be checked
// to have been played after the seed was given, and no sooner than a game
// lasts (docs/board.md, Seeds).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/database.hpp"

namespace poprange::board {

// A game sent more than this long after its seed was given is not seeded.
inline constexpr int64_t kSeedLifeSeconds = 3600;

struct SignedSeed {
  uint32_t seed = 0;
  int64_t given = 0;  // seconds since 1970, UTC
  std::string token;  // "SEED.GIVEN.MAC", MAC the hex HMAC-SHA256 of both under the key
};

// The board's key: made at random the first time any server asks, then the
// one every server reads.
std::string BoardKey(Database& db);

SignedSeed SignSeed(std::string_view key, uint32_t seed, int64_t given);
// The seed a token stands for, when the key signed it; nothing for a token
// the board did not give.
std::optional<SignedSeed> ReadSeedToken(std::string_view key, std::string_view token);

// HMAC-SHA256 (RFC 2104) of text under key, as 64 hex digits.
std::string HmacSha256Hex(std::string_view key, std::string_view text);

// A seed drawn from the system's randomness.
uint32_t RandomSeed();

}  // namespace poprange::board
