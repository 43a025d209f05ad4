// poprange-board: one command serves the board (docs/board.md); the others
// change it and end.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "board/board.hpp"
#include "board/board_options.hpp"
#include "board/http_server.hpp"
#include "board/store.hpp"
#include "files/program.hpp"
#include "files/user_folder.hpp"
#include "poprange/version.hpp"
#include "replay/sha256.hpp"
#include "script/script_header.hpp"

#ifndef POPRANGE_INSTALLED_DATA
#define POPRANGE_INSTALLED_DATA "/usr/local/share/poprange"
#endif

namespace poprange::board {
namespace {

namespace fs = std::filesystem;

// As the game finds its data: named, the current folder, beside the
// program, the install.
fs::path DataDir(const std::string& given) {
  // A folder named by the user is taken unchecked; if it has no gfx inside, ReadShippedSheets
  // throws later.
  if (!given.empty()) return given;
  // With an error_code, is_directory answers false for a missing or unreadable path instead of
  // throwing, so the search just moves on.
  std::error_code ec;
  if (fs::is_directory("gfx", ec)) return fs::current_path(ec);
  const fs::path exe = ExecutablePath();
  if (!exe.empty()) {
    if (fs::is_directory(exe.parent_path() / "gfx", ec)) return exe.parent_path();
    // A program in /usr/bin gives /usr/share/poprange here; the path is tidied as text, without
    // following links.
    fs::path share = (exe.parent_path() / "../share/poprange").lexically_normal();
    if (fs::is_directory(share / "gfx", ec)) return share;
  }
  return POPRANGE_INSTALLED_DATA;
}

// The page built beside the program (./build.sh web builds build/web/site),
// when there is one.
fs::path BuiltSite() {
  const fs::path exe = ExecutablePath();
  std::error_code ec;
  // index.html itself must be there, so a half-made folder counts as no page. The empty path
  // returned otherwise makes ReadSite load nothing.
  if (!exe.empty() && fs::is_regular_file(exe.parent_path() / "web" / "site" / "index.html", ec))
    return exe.parent_path() / "web" / "site";
  return {};
}

std::string DatabaseUrl(const std::string& given) {
  if (!given.empty()) return given;
  const fs::path folder = PerUserFolder();
  if (folder.empty()) throw std::runtime_error("no per-user folder (no home): name one with --database sqlite:PATH");
  // Does nothing if the folder exists and throws if it cannot be made, which main reports.
  fs::create_directories(folder);
  return "sqlite:" + (folder / "board.db").string();
}

// Every check comes before AddSheet, so a sheet turned down leaves the stored themes as they were.
// A board already running on the same database finds the new sheet without a restart, as it asks
// there for what it lacks.
int AddTheme(const BoardOptions& o, Database& db) {
  const fs::path file = o.addTheme;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string sheet = bytes.str();
  if (!in || sheet.empty()) throw std::runtime_error("the sheet " + file.string() + " cannot be read");
  // Exactly 1,048,576 bytes still pass.
  if (sheet.size() > 1024 * 1024) throw std::runtime_error("the sheet " + file.string() + " is over 1 MB: no sheet is");
  std::string theme = file.stem().string();
  // The same folding as for shipped sheets, so moon.bmp becomes MOON and the comparison below sees
  // a clash.
  for (char& c : theme)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (const std::string problem = ThemeNameProblem(theme); !problem.empty())
    throw std::runtime_error("the theme " + theme + " cannot be a theme's name: " + problem);
  const std::string digest = DigestHex(Sha256Of(sheet));
  // A shipped theme's name may not be given to different bytes, which would leave two sheets under
  // one name. The very same sheet passes.
  for (const auto& [shipped, served] : ReadShippedSheets(DataDir(o.dataDir)))
    if (served.theme == theme && shipped != digest)
      throw std::runtime_error("the board ships a sheet of " + theme + " already: name the file otherwise");
  AddSheet(db, digest, theme, sheet);
  std::printf("poprange-board: the theme %s (sheet %s) is served\n", theme.c_str(), digest.c_str());
  return 0;
}

int Change(const BoardOptions& o, const std::string& url) {
  auto db = OpenDatabase(url);
  // Brings the tables up to date first, so these commands also work on a database that no board
  // has opened yet.
  Migrate(*db);
  if (!o.addTheme.empty()) return AddTheme(o, *db);
  // Without --add-theme, one of the two numbers must be set, or this reads an empty optional; main
  // calls Change only when one of the three is given.
  const int64_t id = o.remove ? *o.remove : *o.removeName;
  const bool done = o.remove ? RemoveGame(*db, id) : RemoveName(*db, id);
  if (!done) {
    // The cast matches %lld on platforms where int64_t is a plain long.
    std::fprintf(stderr, "poprange-board: no game %lld on the board\n", static_cast<long long>(id));
    return 1;
  }
  std::printf("poprange-board: game %lld %s\n", static_cast<long long>(id),
              o.remove ? "taken off the board" : "has no name now");
  return 0;
}

int Serve(const BoardOptions& o, const std::string& url) {
  // Signals are taken by the main thread alone, so every thread the board
  // starts from here on leaves them blocked.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // sigwait also needs the signals blocked: left open, they would end the process at once. One
  // that arrives during startup stays pending until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  // Writing to a client that has hung up then fails with an error instead of ending the whole
  // server.
  signal(SIGPIPE, SIG_IGN);

  BoardSettings settings;
  settings.database = url;
  settings.dataDir = DataDir(o.dataDir);
  settings.site = o.site.empty() ? BuiltSite() : fs::path(o.site);
  settings.workers = o.workers;
  settings.queue = o.queue;
  settings.sendsPerMinute = o.sendsPerMinute;
  settings.origins = o.origins;
  settings.rankSeededOnly = o.rankSeededOnly;
  settings.logGames = true;
  Board board(settings);
  HttpLimits limits;
  // From 2 to 8 threads: 16 cores give 8, and an unknown count of 0 gives 2. Replays run on the
  // board's own workers, so these threads need not grow with them.
  limits.threads = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  HttpServer server(
      o.listen, limits,
      [&board](Request r, std::function<void(Response)> later) { return board.Handle(std::move(r), std::move(later)); },
      o.trustProxy);
  // Cuts at the last colon, so an IPv6 host keeps its own: "[::1]:8080" shows "[::1]".
  std::string shown = o.listen.substr(0, o.listen.rfind(':'));
  std::printf("poprange-board: serving http://%s:%u/ with %s, %u workers, %zu themes shipped\n", shown.c_str(),
              server.Port(), url.c_str(), board.Queue().Workers(), board.ShippedSheets().size());
  // Into a pipe or a file, stdout is held back until its buffer fills; the flush lets whoever
  // started the board see the line at once.
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  // Every game taken is answered before the server goes.
  board.Queue().Close();
  // Locals are destroyed in reverse order, server before board, so the handler's reference to
  // board stays valid for as long as the server exists.
  return 0;
}

}  // namespace
}  // namespace poprange::board

// Exit status 2 means a bad command line, 1 a failure or no such game, and 0 success. Parse errors
// come first, so --help beside an unknown option reports the error.
int main(int argc, char** argv) {
  using namespace poprange::board;
  const ParsedBoardOptions parsed = ParseBoardOptions(poprange::ProgramArguments(argc, argv));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "poprange-board: %s\n", parsed.error.c_str());
    return 2;
  }
  const BoardOptions& o = parsed.options;
  if (o.help) {
    std::fputs(BoardHelp().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("poprange-board %s\n", POPRANGE_VERSION);
    return 0;
  }
  try {
    const std::string url = DatabaseUrl(o.database);
    // Any of the three commands makes its change and ends; only without them does the board serve.
    // Both ways use the same database address, so the default file is shared.
    if (!o.addTheme.empty() || o.remove || o.removeName) return Change(o, url);
    return Serve(o, url);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "poprange-board: %s\n", e.what());
    return 1;
  }
}
