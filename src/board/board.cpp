/*
 * Answers the board's HTTP requests from a database, from sheets read off disk and from the page's
 * files held in memory. Handle is the way in: a game sent by POST to /api/games is queued for a
 * worker, which runs Receive to replay it, settle its name and seed and store it; other requests
 * go through Answer on the caller's thread. Threads share one Board, so shipped_ and siteFiles_
 * are filled by the constructor and then only read, while added_ and key_ are touched under
 * addedMutex_.
 */
#include "board/board.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "board/clock.hpp"
#include "board/pages.hpp"
#include "board/seeds.hpp"
#include "board/typed_name.hpp"
#include "files/console.hpp"
#include "replay/sha256.hpp"

namespace poprange::board {

namespace {

std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A failed open leaves its mark on in, so one test after the copy covers it. An empty file marks
  // only the output stream as failed, and comes back as an empty string.
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return bytes.str();
}

std::string Upper(std::string text) {
  // Only a to z change, whatever the locale, so a theme's name comes out the same on every
  // machine.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// For trouble that should pass, a full queue or a database out of reach: Retry-After tells the
// client when to try again, here 5 seconds.
Response Busy(std::string why) {
  Response r = Plain(503, std::move(why));
  r.headers.emplace_back("Retry-After", std::to_string(kRetryAfterSeconds));
  return r;
}

// The page's files, read once: nothing a request says names a file.
std::map<std::string, std::string> ReadSite(const std::filesystem::path& site) {
  std::map<std::string, std::string> files;
  // No folder gives an empty map, which Site and Index take to mean that the board has no page. A
  // folder named but missing throws instead, and stops the board from starting.
  if (site.empty()) return files;
  if (!std::filesystem::is_directory(site))
    throw std::runtime_error("the page's folder " + site.string() + " is not there");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(site)) {
    if (!entry.is_regular_file()) continue;
    // Keys are relative with forward slashes, as in "gfx/A.bmp", so Site can look up the rest of a
    // /play/ address as it stands.
    files[std::filesystem::relative(entry.path(), site).generic_string()] = ReadWhole(entry.path());
  }
  return files;
}

// Browsers refuse module scripts without a JavaScript type and compile WebAssembly as it streams
// only from application/wasm, so these types matter. Extensions are matched in lower case only;
// one not listed goes out as plain bytes.
std::string SiteType(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  static const std::map<std::string, std::string> kTypes = {{".html", "text/html; charset=utf-8"},
                                                            {".js", "text/javascript"},
                                                            {".mjs", "text/javascript"},
                                                            {".css", "text/css"},
                                                            {".wasm", "application/wasm"},
                                                            {".json", "application/json"},
                                                            {".webmanifest", "application/manifest+json"},
                                                            {".png", "image/png"},
                                                            {".bmp", "image/bmp"},
                                                            {".svg", "image/svg+xml"},
                                                            {".data", "application/octet-stream"}};
  const auto it = kTypes.find(ext);
  return it != kTypes.end() ? it->second : "application/octet-stream";
}

}  // namespace

std::map<std::string, ServedSheet> ReadShippedSheets(const std::filesystem::path& dataDir) {
  std::map<std::string, ServedSheet> sheets;
  const std::filesystem::path gfx = dataDir / "gfx";
  if (!std::filesystem::is_directory(gfx)) throw std::runtime_error("no sheets in " + gfx.string());
  for (const auto& entry : std::filesystem::directory_iterator(gfx)) {
    const std::string ext = Upper(entry.path().extension().string());
    // The extension is compared in upper case, so range.bmp and RANGE.BMP both count, and both
    // give the theme RANGE.
    if (!entry.is_regular_file() || (ext != ".BMP" && ext != ".PNG")) continue;
    ServedSheet sheet{Upper(entry.path().stem().string()), ReadWhole(entry.path())};
    // std::move here is only a cast: the digest is worked out from sheet.bytes before emplace
    // moves the sheet. Two files with the same bytes share a digest, and the one the directory
    // lists first is kept.
    sheets.emplace(DigestHex(Sha256Of(sheet.bytes)), std::move(sheet));
  }
  return sheets;
}

Board::Board(const BoardSettings& settings)
    : settings_(settings),
      pool_(settings.database),
      shipped_(ReadShippedSheets(settings.dataDir)),
      siteFiles_(ReadSite(settings.site)),
      limits_(settings.sendsPerMinute) {
  // The tables must be current before a worker or a request can use them, so this comes ahead of
  // the queue.
  WithDatabase(pool_, [](Database& db) { Migrate(db); });
  // hardware_concurrency may return 0 when it cannot tell, hence at least one.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned workers = settings.workers != 0 ? settings.workers : cores;
  // With both settings 0 on 8 cores this makes 8 workers and a queue of 32. Jobs hold this Board's
  // pointer; queue_ is the last member declared, so it is destroyed before the pool, sheets and
  // limits its jobs use.
  queue_ = std::make_unique<WorkQueue>(workers, settings.queue != 0 ? settings.queue : 4 * workers);
}

// Looks in the shipped sheets, then in those already fetched, then in the database. shipped_ needs
// no lock as it does not change after construction. A digest found nowhere is not remembered, so a
// sheet added later is found the next time it is asked for.
std::optional<ServedSheet> Board::FindSheet(const std::string& digest) {
  if (const auto it = shipped_.find(digest); it != shipped_.end()) return it->second;
  {
    const std::lock_guard lock(addedMutex_);
    if (const auto it = added_.find(digest); it != added_.end()) return it->second;
  }
  // Another server's operator may have added it since this one started.
  const std::optional<StoredSheet> stored =
      WithDatabase(pool_, [&](Database& db) { return SheetByDigest(db, digest); });
  if (!stored) return std::nullopt;
  ServedSheet sheet{stored->theme, stored->bytes};
  // The lock was let go during the database call so that other threads need not wait on it. Two
  // threads may thus fetch the same sheet; emplace keeps the first copy, and the digest makes both
  // the same.
  const std::lock_guard lock(addedMutex_);
  added_.emplace(digest, sheet);
  return sheet;
}

std::optional<Response> Board::Handle(Request request, std::function<void(Response)> later) {
  // Only this one request needs a replay, so only it goes to the queue; the rest are answered
  // before Handle returns.
  const bool send = request.path == "/api/games" && request.method == "POST";
  if (!send) {
    Response r = Answer(request);
    AddCors(request, r);
    return r;
  }
  // The limit comes before the queue, so a send over it costs no replay.
  if (!limits_.Allow(request.client, std::chrono::steady_clock::now())) {
    Response r = Plain(429, "this address has sent " + std::to_string(settings_.sendsPerMinute) +
                                " games in the last minute; try again in a minute");
    r.headers.emplace_back("Retry-After", "60");
    AddCors(request, r);
    return r;
  }
  // The job runs after Handle has returned, so it owns the request and the callback. Both are
  // moved from here: nothing below may read them.
  auto job = [this, request = std::move(request), later = std::move(later)] {
    Response r = Receive(request);
    AddCors(request, r);
    later(std::move(r));
  };
  // An empty result promises that a worker will call later; a returned Response means that the
  // answer is already complete.
  if (queue_->TrySubmit(std::move(job))) return std::nullopt;
  return Busy("the board is verifying as many games as it can; send it again in a few seconds");
}

void Board::AddCors(const Request& request, Response& response) const {
  // The lookup needs header names in lower case. Without an Origin header, or outside /api/, the
  // response stays as it is.
  const auto origin = request.headers.find("origin");
  if (origin == request.headers.end() || !request.path.starts_with("/api/")) return;
  if (std::find(settings_.origins.begin(), settings_.origins.end(), origin->second) == settings_.origins.end()) return;
  // The one matching origin is echoed, compared character for character with the settings, and
  // Vary tells caches that the reply depends on it.
  response.headers.emplace_back("Access-Control-Allow-Origin", origin->second);
  response.headers.emplace_back("Vary", "Origin");
}

Response Board::Receive(const Request& request) {
  std::optional<std::string> givenName;
  // The name is checked first, so a bad one is turned down before any time goes into a replay.
  if (const auto name = request.query.find("name"); name != request.query.end()) {
    givenName = GivenName(name->second);
    if (!givenName)
      return Plain(400, "a name is at most " + std::to_string(kMostNameLength) +
                            " letters, digits, blanks and signs of plain ASCII, as the game's name entry takes");
  }
  try {
    // FindSheet is handed in so that the judge can fetch a sheet by its digest; mostCpuSeconds
    // bounds the replay.
    Judgement j = JudgeRecording(
        request.body, [this](const std::string& d) { return FindSheet(d); }, settings_.mostCpuSeconds);
    LogJudgement(request, j);
    // Only Proved goes on to be stored. Each other verdict returns here: 422 for a game refused or
    // that cannot be judged, 400 for bytes that are no recording, 413 for too large.
    switch (j.judged) {
      case Judged::Proved:
        break;
      case Judged::Refused:
        return Json(422, RefusalJson(j));
      case Judged::NotRecording:
        return Plain(400, j.reason);
      case Judged::TooLarge:
        return Plain(413, j.reason);
      case Judged::UnknownSheet:
      case Judged::NoWholeGame:
        return Plain(422, j.reason);
    }
    // A reference into j, so the name, time and seed set below are what AddGame stores.
    NewGame& g = j.game;
    // The name typed in the game is proved with it; the sender's is taken
    // only for a game that earned no place, so typed no name.
    if (!g.name) {
      // A game that earned a place but carries no name stays without one, even if the sender gave
      // ?name=, and nameFrom becomes "none".
      g.name = j.earnedPlace ? std::nullopt : givenName;
      g.nameFrom = g.name ? "sender" : "none";
    }
    g.received = UtcNow();
    std::string seedNote;
    // The token travels in the recording's header; ?seed= is how games
    // recorded before the header said so were sent, and still are.
    std::optional<std::string> token = j.seedToken;
    if (const auto asked = request.query.find("seed"); asked != request.query.end()) {
      // Both places may carry the token, but then they must agree; one alone is enough.
      if (token && *token != asked->second)
        return Plain(400, "the recording names one seed's token and the address another");
      token = asked->second;
    }
    if (token) {
      const std::optional<std::string> wrong = TakeSeed(*token, g, seedNote);
      // An error here means that nothing is stored. A seed that is merely early or late gives a
      // note instead, and the game is stored without its token.
      if (wrong) return Plain(400, *wrong);
    }
    const RankRule rule{settings_.rankSeededOnly};
    // The game is stored and read back by its id, so the reply shows the board's own row, ranked
    // by the same rule as the lists.
    const auto [stored, row] = WithDatabase(pool_, [&](Database& db) {
      const StoredGame s = AddGame(db, g);
      return std::make_pair(s, GameById(db, s.id, rule));
    });
    // TakeSeed accepted the token, yet the row read back is not seeded, so the sender is told why.
    if (g.seedToken && !row->seeded) seedNote = "its seed has ranked another game already";
    // 201 marks a new game; one the board already held gets 200 with its row, so sending again
    // after a lost reply does no harm.
    return Json(stored.fresh ? 201 : 200, AcceptedJson(*row, stored.fresh, seedNote));
  } catch (const DatabaseError&) {
    return Busy("the board's database cannot be reached; nothing was stored: send it again in a few seconds");
  }
}

// One line for the operator on standard error for each game replayed: who
// sent it, what the replay found and the CPU time it took.
void Board::LogJudgement(const Request& request, const Judgement& j) const {
  // No CPU time means that no replay ran, as when the bytes were no recording, and then there is
  // nothing to log.
  if (!settings_.logGames || j.cpuSeconds == 0) return;
  const std::string what = j.judged == Judged::Proved
                               ? "plays consistently: " + j.game.theme + ", score " + std::to_string(j.game.score)
                               : "refused" + (j.frame ? " at frame " + std::to_string(*j.frame) : "") + ": " + j.reason;
  WriteErrorLine("poprange-board: a game from " + request.client + " " + what + " (" +
                 std::to_string(std::lround(j.cpuSeconds * 1000)) + " ms of CPU)");
}

// Checks that the board signed the token and that the game was played on its seed; failing either
// is an error. Timing only decides whether the token is kept: outside the window g.seedToken stays
// unset and note says why.
std::optional<std::string> Board::TakeSeed(const std::string& token, NewGame& g, std::string& note) {
  const std::string key = Key();
  const std::optional<SignedSeed> seed = ReadSeedToken(key, token);
  if (!seed) return "the seed's token is not one this board gave";
  if (seed->seed != g.seed) return "the game was not played on the seed its token names";
  const int64_t since = static_cast<int64_t>(std::time(nullptr)) - seed->given;
  // Whole seconds rounded down, in the sender's favour: 3599 frames at 60 a second count as 59 s,
  // so a game sent 59 s after its seed was given passes and one sent after 58 s gets the note. The
  // max keeps a frame rate of 0 from dividing by zero.
  const int64_t lasted = g.frames / std::max(1, g.fps);
  if (since < lasted)
    note = "sent " + std::to_string(since) + " s after its seed was given, sooner than the game lasts";
  else if (since > kSeedLifeSeconds)
    note = "sent more than an hour after its seed was given";
  else
    g.seedToken = token;
  return std::nullopt;
}

std::string Board::Key() {
  // The lock is held through the database read, so threads that arrive together read the key once.
  // std::mutex is not recursive: never call this with addedMutex_ held. If the read throws, key_
  // stays empty and the next call tries again.
  const std::lock_guard lock(addedMutex_);
  if (key_.empty()) key_ = WithDatabase(pool_, [](Database& db) { return BoardKey(db); });
  return key_;
}

Response Board::GiveSeed() {
  // Nothing about the seed is stored here: the signed token carries it and the time it was given,
  // and TakeSeed checks them when the game comes back.
  const SignedSeed seed = SignSeed(Key(), RandomSeed(), static_cast<int64_t>(std::time(nullptr)));
  return Json(201, "{\"seed\":" + std::to_string(seed.seed) + ",\"given\":" + std::to_string(seed.given) +
                       ",\"token\":" + JsonString(seed.token) + "}");
}

Response Board::Answer(const Request& request) {
  const std::string& path = request.path;
  // A browser asks this before some requests from another origin. It must come before the method
  // test below, which would answer 405; Handle adds the allowed origin afterwards.
  if (request.method == "OPTIONS" && path.starts_with("/api/")) {
    Response r = Plain(204, "");
    // A 204 reply carries no body, so it is cleared whatever Plain put there.
    r.body.clear();
    r.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST");
    r.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
    r.headers.emplace_back("Access-Control-Max-Age", "600");
    return r;
  }
  if (request.method == "POST" && path == "/api/seeds") {
    // The prefix gives seeds a count of their own, so asking for one does not use up the address's
    // sends.
    if (!limits_.Allow("seed " + request.client, std::chrono::steady_clock::now()))
      return Plain(429, "this address has asked for its seeds for this minute; try again in a minute");
    try {
      return GiveSeed();
    } catch (const DatabaseError&) {
      return Busy("the board's database cannot be reached; try again in a few seconds");
    }
  }
  if (request.method != "GET" && request.method != "HEAD") {
    Response r = Plain(405, "the board answers GET here, and POST at /api/games");
    r.headers.emplace_back("Allow", "GET, HEAD");
    return r;
  }
  try {
    if (path == "/") return Index();
    if (path == "/board.css") return BoardStyle();
    // What the page asks to learn it is served by a board.
    if (path == "/api/board")
      return Json(200, "{\"board\":\"poprange-board\",\"seeds\":\"/api/seeds\",\"games\":\"/api/games\"}");
    if (path == "/play") {
      // With the slash at the end, the page's relative links resolve under /play/ and not under
      // the root.
      Response r = Plain(301, "/play/");
      r.headers.emplace_back("Location", "/play/");
      return r;
    }
    if (path.starts_with("/play/")) return Site(path.substr(6));
    if (path.starts_with("/api/boards/")) return BoardJson(path.substr(12), request);
    if (path.starts_with("/api/games/")) {
      // "/api/games/17.rec" leaves "17.rec", then "17", and gives the recording; "/api/games/17"
      // gives the JSON. What is not a whole number within the bound falls through to the 404.
      std::string_view rest = std::string_view(path).substr(11);
      const bool rec = rest.ends_with(".rec");
      if (rec) rest.remove_suffix(4);
      if (const std::optional<int64_t> id = WholeNumber(rest, INT64_MAX / 2))
        return rec ? Recording(*id) : GameJson(*id);
    }
    return Plain(404, "nothing here: each theme's board is at /");
  } catch (const DatabaseError&) {
    return Busy("the board's database cannot be reached; try again in a few seconds");
  }
}

// Themes that have games are listed even when the board holds no sheet of theirs. The set drops
// repeats and sorts the names.
std::vector<std::string> Board::Themes(Database& db) {
  std::set<std::string> themes;
  for (const auto& [digest, sheet] : shipped_) themes.insert(sheet.theme);
  for (const SheetName& s : AddedSheets(db)) themes.insert(s.theme);
  for (std::string& t : ThemesWithGames(db)) themes.insert(std::move(t));
  return {themes.begin(), themes.end()};
}

Response Board::Index() {
  const RankRule rule{settings_.rankSeededOnly};
  return WithDatabase(pool_, [&](Database& db) {
    std::vector<ThemeBoard> boards;
    // Each theme gets two lists, its ranked paces and the others, from the first row on.
    for (const std::string& theme : Themes(db))
      boards.push_back(
          {theme, BoardOf(db, theme, true, kBoardRows, 0, rule), BoardOf(db, theme, false, kBoardRows, 0, rule)});
    return IndexPage(boards, !siteFiles_.empty(), rule);
  });
}

Response Board::BoardJson(const std::string& theme, const Request& request) {
  int64_t limit = kBoardRows, offset = 0;
  bool ranked = true;
  // Every parameter must match a branch: limit=0 fails the first test, fits no later one and gets
  // the 400, as does an unknown name. This happens before the database is touched.
  for (const auto& [name, value] : request.query) {
    std::optional<int64_t> n;
    if (name == "limit" && (n = WholeNumber(value, kBoardRows)) && *n > 0)
      limit = *n;
    else if (name == "offset" && (n = WholeNumber(value, 1'000'000)))
      offset = *n;
    else if (name == "paces" && (value == "ranked" || value == "other"))
      ranked = value == "ranked";
    else
      return Plain(400, "the board takes limit (1 to 100), offset (0 to 1000000) and paces (ranked or other)");
  }
  return WithDatabase(pool_, [&](Database& db) {
    const RankRule rule{settings_.rankSeededOnly};
    return Json(200, BoardListJson(theme, ranked, offset, BoardOf(db, theme, ranked, limit, offset, rule)));
  });
}

Response Board::GameJson(int64_t id) {
  const RankRule rule{settings_.rankSeededOnly};
  const std::optional<GameRow> game = WithDatabase(pool_, [&](Database& db) { return GameById(db, id, rule); });
  if (!game) return Plain(404, "no game " + std::to_string(id) + " on this board");
  return Json(200, GameDetailJson(*game));
}

Response Board::Recording(int64_t id) {
  const std::optional<std::string> bytes = WithDatabase(pool_, [&](Database& db) { return RecordingOf(db, id); });
  if (!bytes) return Plain(404, "no game " + std::to_string(id) + " on this board");
  Response r;
  r.type = "application/octet-stream";
  r.body = *bytes;
  // The id is a number, so the quoted file name needs no escaping.
  r.headers.emplace_back("Content-Disposition", "attachment; filename=\"poprange-" + std::to_string(id) + ".rec\"");
  return r;
}

// The page's themes are the board's: the shipped ones and those its
// operator added, each sheet where the page looks for it.
Response Board::SiteThemes() {
  std::vector<std::string> themes = WithDatabase(pool_, [&](Database& db) {
    std::vector<std::string> all;
    for (const auto& [digest, sheet] : shipped_) all.push_back(sheet.theme);
    for (const SheetName& s : AddedSheets(db)) all.push_back(s.theme);
    return all;
  });
  std::sort(themes.begin(), themes.end());
  // unique drops only neighbours that are equal, so the sort has to come first.
  themes.erase(std::unique(themes.begin(), themes.end()), themes.end());
  // The default theme first, as the page's own list has it: the page starts on the first.
  if (const auto range = std::find(themes.begin(), themes.end(), "RANGE"); range != themes.end())
    std::rotate(themes.begin(), range, range + 1);
  std::string json = "[";
  // The comma goes before every name but the first, so an empty list comes out as [].
  for (std::size_t i = 0; i < themes.size(); ++i) json += (i > 0 ? "," : "") + JsonString(themes[i]);
  return Json(200, json + "]");
}

std::optional<Response> Board::AddedSheetFile(const std::string& theme) {
  // The list is read afresh for each request, so a theme just added is found; its bytes come
  // through FindSheet, which keeps them after the first fetch.
  for (const SheetName& s : WithDatabase(pool_, [](Database& db) { return AddedSheets(db); })) {
    if (s.theme != theme) continue;
    const std::optional<ServedSheet> sheet = FindSheet(s.digest);
    if (!sheet) return std::nullopt;
    Response r;
    r.type = "image/bmp";
    r.body = sheet->bytes;
    return r;
  }
  return std::nullopt;
}

Response Board::Site(const std::string& path) {
  if (siteFiles_.empty()) return Plain(404, "this board serves no page");
  // Comes before the file lookup, so the board's list wins over a themes.json in the page's
  // folder.
  if (path == "themes.json") return SiteThemes();
  // The page's own sheets win; only a missing one is sought among the added. For "gfx/MOON.bmp",
  // 12 characters, substr(4, 4) gives "MOON". The two tests together need at least 8 characters,
  // so the subtraction cannot wrap.
  if (path.starts_with("gfx/") && path.ends_with(".bmp") && siteFiles_.count(path) == 0)
    if (std::optional<Response> sheet = AddedSheetFile(path.substr(4, path.size() - 8))) return *sheet;
  // An empty path becomes "index.html" and "a/" becomes "a/index.html". The path is only a key
  // into the map and never opens a file.
  const auto it = siteFiles_.find(path.empty() || path.ends_with('/') ? path + "index.html" : path);
  if (it == siteFiles_.end()) return Plain(404, "not in the page");
  Response r;
  r.type = SiteType(it->first);
  r.body = it->second;
  // no-cache lets a browser keep its copy but makes it ask again before using it, so a rebuilt
  // page is noticed.
  r.headers.emplace_back("Cache-Control", "no-cache");
  return r;
}

}  // namespace poprange::board
