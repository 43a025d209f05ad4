// libFuzzer entry: any bytes sent to the board as a game, through the very
// handler the HTTP server calls, to its answer. The board runs on an SQLite
// file of its own and the shipped sheets; every answer must be one the board
// gives a game (docs/board.md), and the body must be bounded and plain.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>

#include "board/board.hpp"

namespace {

// One board for the whole run, its folder removed when the run ends.
struct FuzzBoard {
  FuzzBoard() {
    poprange::board::BoardSettings settings;
    settings.database = "sqlite:" + (dir / "board.db").string();
    settings.dataDir = POPRANGE_SOURCE_DIR;
    settings.workers = 1;
    settings.sendsPerMinute = 0;
    board = std::make_unique<poprange::board::Board>(settings);
  }
  ~FuzzBoard() {
    board.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  FuzzBoard(const FuzzBoard&) = delete;
  FuzzBoard& operator=(const FuzzBoard&) = delete;

  std::filesystem::path dir = [] {
    std::filesystem::path d =
        std::filesystem::temp_directory_path() / ("poprange-fuzz-board-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  std::unique_ptr<poprange::board::Board> board;
};

poprange::board::Board& TheBoard() {
  static FuzzBoard fuzz;
  return *fuzz.board;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  poprange::board::Request request;
  request.method = "POST";
  request.path = "/api/games";
  request.client = "127.0.0.1";
  request.body.assign(reinterpret_cast<const char*>(data), size);
  std::promise<poprange::board::Response> later;
  std::future<poprange::board::Response> answered = later.get_future();
  std::optional<poprange::board::Response> now =
      TheBoard().Handle(std::move(request), [&later](poprange::board::Response r) { later.set_value(std::move(r)); });
  const poprange::board::Response r = now ? *now : answered.get();
  const bool known = r.status == 200 || r.status == 201 || r.status == 400 || r.status == 413 || r.status == 422;
  if (!known || r.body.empty() || r.body.size() > 4096) {
    std::fprintf(stderr, "the board answered %d with %zu bytes: %s\n", r.status, r.body.size(), r.body.c_str());
    std::abort();
  }
  return 0;
}
