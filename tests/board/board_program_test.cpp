// poprange-board as its operator runs it: it serves, says where, and ends on
// SIGTERM; a game it answered for survives the server killed outright; the
// commands that change the board add a theme and take a game off.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "board/board_fixture.hpp"

namespace poprange::board {
namespace {

namespace fs = std::filesystem;
using poprange::testing::ChildEnd;
using poprange::testing::ChildProcess;
using testing::Golden;
using testing::Reply;

// A board started as the program, on the port it takes and says.
class RunningBoard {
 public:
  // Each start writes files of its own: one start never reads another's port.
  RunningBoard(const fs::path& dir, const std::string& database)
      : out_(dir / ("out" + std::to_string(++starts_))),
        err_(dir / ("err" + std::to_string(starts_))),
        child_({POPRANGE_BOARD_EXE, "--listen", "127.0.0.1:0", "--database", database, "--data", POPRANGE_SOURCE_DIR},
               {}, out_, err_) {
    const std::string serving = "serving http://127.0.0.1:";
    for (int i = 0; i < 1000 && port_ == 0; ++i) {
      const std::string out = poprange::testing::ReadText(out_);
      const std::size_t at = out.find(serving);
      if (at != std::string::npos && out.find('/', at + serving.size()) != std::string::npos)
        port_ = static_cast<uint16_t>(std::stoi(out.substr(at + serving.size())));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  uint16_t Port() const { return port_; }
  ChildProcess& Child() { return child_; }
  std::string Err() const { return poprange::testing::ReadText(err_); }

 private:
  static inline int starts_ = 0;
  fs::path out_, err_;
  ChildProcess child_;
  uint16_t port_ = 0;
};

ChildEnd Board(std::vector<std::string> args) {
  args.insert(args.begin(), POPRANGE_BOARD_EXE);
  return poprange::testing::RunToEnd(args);
}

TEST(BoardProgram, ServesUntilToldToStopAndLosesNoGameItAnsweredForWhenKilled) {
  const fs::path dir = poprange::testing::ScratchDir("board_program_serves");
  const std::string database = "sqlite:" + (dir / "board.db").string();
  {
    RunningBoard board(dir, database);
    ASSERT_NE(board.Port(), 0) << board.Err();
    const Reply sent = testing::Fetch(board.Port(), "POST", "/api/games", Golden("place").rec);
    ASSERT_EQ(sent.status, 201) << sent.body;
    // Killed outright the moment it has answered.
    board.Child().Kill();
  }
  RunningBoard again(dir, database);
  ASSERT_NE(again.Port(), 0) << again.Err();
  const Reply listed = testing::Fetch(again.Port(), "GET", "/api/boards/RANGE");
  EXPECT_NE(listed.body.find("\"name\":\"BJOE\""), std::string::npos) << listed.body;
  again.Child().Stop(std::chrono::seconds(10));
  EXPECT_EQ(again.Child().Wait(std::chrono::seconds(1)), 0) << "SIGTERM ends it cleanly";
}

// The same on both databases: with PostgreSQL the game is another
// process's to keep once it has committed.
class BoardProgramUnderLoad : public testing::OnBothEngines {};

TEST_P(BoardProgramUnderLoad, KilledUnderLoadLosesNoGameItAnsweredFor) {
  const fs::path dir = poprange::testing::ScratchDir("board_program_load");
  fs::create_directories(dir / "data" / "gfx");
  fs::copy_file(fs::path(POPRANGE_SOURCE_DIR) / "gfx" / "RANGE.bmp", dir / "data" / "gfx" / "RANGE.bmp");
  // Sixteen games, each the busy game's inputs on a seed of its own.
  constexpr int kGames = 16;
  std::vector<std::string> games;
  games.reserve(kGames);
  for (int seed = 1; seed <= kGames; ++seed) {
    const fs::path file = dir / ("game" + std::to_string(seed) + ".rec");
    const ChildEnd played = poprange::testing::RunToEnd(
        {POPRANGE_EXE, "--headless", "--seed", std::to_string(seed), "--data", (dir / "data").string(), "--script",
         (poprange::testing::GoldenDir() / "busy.txt").string(), "--record", file.string(), "RANGE"});
    ASSERT_EQ(played.exitStatus, 0) << played.err;
    games.push_back(poprange::testing::ReadText(file));
  }
  const std::string database = url_;
  std::vector<Reply> replies(kGames);
  {
    RunningBoard board(dir, database);
    ASSERT_NE(board.Port(), 0) << board.Err();
    std::atomic<int> accepted{0};
    std::vector<std::thread> senders;
    senders.reserve(kGames);
    for (int i = 0; i < kGames; ++i)
      senders.emplace_back([&, i] {
        replies[i] = testing::Fetch(board.Port(), "POST", "/api/games", games[i]);
        if (replies[i].status == 201) ++accepted;
      });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (accepted < 4 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    board.Child().Kill();
    for (std::thread& t : senders) t.join();
  }
  RunningBoard again(dir, database);
  ASSERT_NE(again.Port(), 0) << again.Err();
  int answered = 0;
  for (int i = 0; i < kGames; ++i) {
    if (replies[i].status != 201) continue;
    ++answered;
    const std::string id = replies[i].body.substr(6, replies[i].body.find(',') - 6);
    const Reply kept = testing::Fetch(again.Port(), "GET", "/api/games/" + id);
    EXPECT_EQ(kept.status, 200) << "game " << id << " was answered 201 and is lost";
    EXPECT_NE(kept.body.find("\"seed\":" + std::to_string(i + 1) + ","), std::string::npos) << kept.body;
  }
  EXPECT_GE(answered, 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, BoardProgramUnderLoad, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         testing::EngineName);

TEST(BoardProgram, AddsAThemeItsOperatorMadeAndTakesAGameOff) {
  const fs::path dir = poprange::testing::ScratchDir("board_program_theme");
  const std::string database = "sqlite:" + (dir / "board.db").string();
  // A sheet of the operator's own: NIGHT's with one colour changed.
  fs::create_directories(dir / "data" / "gfx");
  std::string sheet = poprange::testing::ReadText(fs::path(POPRANGE_SOURCE_DIR) / "gfx" / "NIGHT.bmp");
  sheet[60] = static_cast<char>(sheet[60] ^ 1);
  std::ofstream(dir / "data" / "gfx" / "forest.bmp", std::ios::binary) << sheet;
  const ChildEnd added = Board({"--database", database, "--add-theme", (dir / "data" / "gfx" / "forest.bmp").string()});
  ASSERT_EQ(added.exitStatus, 0) << added.err;
  EXPECT_NE(added.out.find("the theme FOREST"), std::string::npos) << added.out;

  const ChildEnd played = poprange::testing::RunToEnd(
      {POPRANGE_EXE, "--headless", "--data", (dir / "data").string(), "--script",
       (poprange::testing::GoldenDir() / "busy.txt").string(), "--record", (dir / "forest.rec").string(), "FOREST"});
  ASSERT_EQ(played.exitStatus, 0) << played.err;
  std::string id;
  {
    RunningBoard board(dir, database);
    ASSERT_NE(board.Port(), 0) << board.Err();
    const Reply sent =
        testing::Fetch(board.Port(), "POST", "/api/games", poprange::testing::ReadText(dir / "forest.rec"));
    ASSERT_EQ(sent.status, 201) << sent.body;
    EXPECT_NE(sent.body.find("\"theme\":\"FOREST\""), std::string::npos);
    id = sent.body.substr(6, sent.body.find(',') - 6);
  }
  const ChildEnd removed = Board({"--database", database, "--remove", id});
  EXPECT_EQ(removed.exitStatus, 0) << removed.err;
  EXPECT_EQ(Board({"--database", database, "--remove", id}).exitStatus, 1) << "gone already";
  RunningBoard board(dir, database);
  EXPECT_EQ(testing::Fetch(board.Port(), "GET", "/api/games/" + id).status, 404);
}

TEST(BoardProgram, SaysHowToUseItAndRefusesWhatItDoesNotTake) {
  const ChildEnd help = Board({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  for (const char* option : {"--listen HOST:PORT", "--database URL", "--add-theme FILE", "--remove ID"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"--frobnicate"}, 2, "unknown option"},
      {{"--workers", "0"}, 2, "--workers takes"},
      {{"--remove", "x"}, 2, "a game's number"},
      {{"--database"}, 2, "needs URL"},
      {{"--database", "mysql://x", "--remove", "1"}, 1, "neither sqlite:PATH nor postgresql://"},
      {{"--listen", "nowhere", "--database", "sqlite::memory:"}, 1, "--listen takes HOST:PORT"},
  };
  for (const auto& c : cases) {
    const ChildEnd end = Board(c.args);
    EXPECT_EQ(end.exitStatus, c.status) << c.args[0] << end.err;
    EXPECT_NE(end.err.find(c.says), std::string::npos) << end.err;
  }
  const std::string page = poprange::testing::ReadText(fs::path(POPRANGE_BINARY_DIR) / "poprange-board.8");
  EXPECT_NE(page.find(".TH POPRANGE-BOARD 8"), std::string::npos);
}

}  // namespace
}  // namespace poprange::board
