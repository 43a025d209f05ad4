// The board: games in, boards out. Every answer it gives, from a request the
// server has already bounded in size and time; games sent are judged on the
// verification pool, and answered only after their commit.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "board/address_limits.hpp"
#include "board/database_pool.hpp"
#include "board/http.hpp"
#include "board/judge.hpp"
#include "board/work_queue.hpp"

namespace poprange::board {

struct BoardSettings {
  std::string database;
  std::filesystem::path dataDir;            // its gfx/ holds the shipped sheets
  std::filesystem::path site;               // the page's files, served at /play/; empty: none
  unsigned workers = 0;                     // 0: one per core
  std::size_t queue = 0;                    // 0: four games per worker
  int sendsPerMinute = 30;                  // games one address may send
  std::vector<std::string> origins;         // pages elsewhere that may send (CORS)
  bool rankSeededOnly = false;              // rank only games played on a seed the board gave
  bool logGames = false;                    // a line on standard error for each game replayed
  double mostCpuSeconds = kMostCpuSeconds;  // of its thread's CPU time, for each replay
};

// How long a client told "busy" should wait before it tries again.
inline constexpr int kRetryAfterSeconds = 5;

class Board {
 public:
  // Opens the database and brings its tables up to date; reads the shipped
  // sheets and the page's files. Throws DatabaseError or runtime_error.
  explicit Board(const BoardSettings& settings);

  // The answer now, or nothing: then `later` gets it from a worker (a game
  // sent, after its commit).
  std::optional<Response> Handle(Request request, std::function<void(Response)> later);

  // A game sent, judged and stored: what a worker runs.
  Response Receive(const Request& request);

  WorkQueue& Queue() { return *queue_; }
  const std::map<std::string, ServedSheet>& ShippedSheets() const { return shipped_; }

 private:
  Response Answer(const Request& request);
  Response Index();
  Response BoardJson(const std::string& theme, const Request& request);
  Response GameJson(int64_t id);
  Response Recording(int64_t id);
  Response Site(const std::string& path);
  Response SiteThemes();
  std::optional<Response> AddedSheetFile(const std::string& theme);
  std::optional<ServedSheet> FindSheet(const std::string& digest);
  std::vector<std::string> Themes(Database& db);
  void AddCors(const Request& request, Response& response) const;
  Response GiveSeed();
  void LogJudgement(const Request& request, const Judgement& j) const;
  // A game sent with a seed's token: the error, or nothing and the game
  // seeded (or a note why not).
  std::optional<std::string> TakeSeed(const std::string& token, NewGame& g, std::string& note);
  std::string Key();

  BoardSettings settings_;
  DatabasePool pool_;
  std::map<std::string, ServedSheet> shipped_;  // by digest
  std::mutex addedMutex_;
  std::map<std::string, ServedSheet> added_;      // found in the database so far
  std::string key_;                               // the seeds' key, once read
  std::map<std::string, std::string> siteFiles_;  // path under /play/ -> bytes
  AddressLimits limits_;
  std::unique_ptr<WorkQueue> queue_;
};

// The sheets in dataDir/gfx, by SHA-256; theme names as the game reads them.
std::map<std::string, ServedSheet> ReadShippedSheets(const std::filesystem::path& dataDir);

}  // namespace poprange::board
