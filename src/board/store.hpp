// The board's tables, the same on both engines: the schema's version, the
// sheets its operator added, and one table of games. Every statement binds
// its values; nothing from a request is ever part of the SQL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/database.hpp"

namespace poprange::board {

// The version this board's tables are at once migrated.
inline constexpr int kSchemaVersion = 2;
// Only games at the game's own pace are ranked; other paces are listed apart.
inline constexpr int kRankedFps = 30;

// Brings the tables up to kSchemaVersion in one transaction, step by step,
// whichever version they were at (none: a new database). Servers that start
// together take turns. Throws DatabaseError, also for a schema newer than
// this board knows.
void Migrate(Database& db);
int SchemaVersion(Database& db);

struct NewGame {
  std::string theme;
  std::string sheet;  // the sheet's SHA-256, 64 hex digits
  int64_t seed = 0;
  int score = 0;
  int64_t frames = 0;
  int fps = kRankedFps;
  std::optional<std::string> name;  // code page 437 bytes, as the game keeps them; none: no name
  std::string nameFrom;             // "game" (typed in the recorded game), "sender", "none"
  std::string received;             // UTC, YYYY-MM-DDTHH:MM:SSZ
  std::optional<std::string> played;
  std::optional<std::string> seedToken;  // a seed the board gave, checked: the first game on it is seeded
  std::string digest;                    // SHA-256 of the recording's script: one game however it was sent
  std::string recording;                 // the bytes as sent
};

struct StoredGame {
  int64_t id = 0;
  bool fresh = false;  // false: the same game was there already
};

// Which games a board ranks: those at 30 frames a second, and, when the
// board asks for it, only those played on a seed it gave.
struct RankRule {
  bool needSeed = false;
};

// Stores the game unless the same recording is there; commits before it
// returns.
StoredGame AddGame(Database& db, const NewGame& game);

struct GameRow {
  int64_t id = 0;
  std::string theme, sheet;
  int64_t seed = 0;
  int score = 0;
  int64_t frames = 0;
  int fps = 0;
  std::optional<std::string> name;
  std::string nameFrom, received;
  std::optional<std::string> played;
  bool seeded = false;
  std::optional<int64_t> place;  // among the ranked games of its theme; none when unranked
};

// A theme's ranked games, best first (equal scores in the order they came),
// or its games at other paces.
std::vector<GameRow> BoardOf(Database& db, const std::string& theme, bool ranked, int64_t limit, int64_t offset,
                             RankRule rule = {});
std::optional<GameRow> GameById(Database& db, int64_t id, RankRule rule = {});
std::optional<std::string> RecordingOf(Database& db, int64_t id);
// The themes that have a game, in name order.
std::vector<std::string> ThemesWithGames(Database& db);
bool RemoveGame(Database& db, int64_t id);
bool RemoveName(Database& db, int64_t id);

struct StoredSheet {
  std::string theme;
  std::string bytes;
};
// A sheet the operator added, by its SHA-256 (hex); adding one again keeps
// the first.
void AddSheet(Database& db, const std::string& digest, const std::string& theme, const std::string& bytes);
std::optional<StoredSheet> SheetByDigest(Database& db, const std::string& digest);
struct SheetName {
  std::string digest, theme;
};
std::vector<SheetName> AddedSheets(Database& db);

}  // namespace poprange::board
