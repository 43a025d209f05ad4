// A board served in the test's own process on a port of its own, on either
// engine, and the golden games recorded on the shipped RANGE sheet as the
// program records them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "board/board.hpp"
#include "board/http_client.hpp"
#include "board/http_server.hpp"
#include "board/test_databases.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange::board::testing {

namespace fs = std::filesystem;

struct Recorded {
  std::string rec, text;  // compressed and as text
};

// The golden script NAME played headless on RANGE, each in a data folder of
// its own (so each plays against a new table), recorded both ways.
inline Recorded RecordGolden(const std::string& name) {
  const fs::path dir = poprange::testing::ScratchDir("board_game_" + name);
  fs::create_directories(dir / "gfx");
  fs::copy_file(fs::path(POPRANGE_SOURCE_DIR) / "gfx" / "RANGE.bmp", dir / "gfx" / "RANGE.bmp");
  const poprange::testing::ChildEnd end =
      poprange::testing::RunToEnd({POPRANGE_EXE, "--headless", "--data", dir.string(), "--script",
                                   (poprange::testing::GoldenDir() / (name + ".txt")).string(), "--record",
                                   (dir / "game.rec").string(), "--record-text", (dir / "game.txt").string(), "RANGE"});
  EXPECT_EQ(end.exitStatus, 0) << end.err;
  return {poprange::testing::ReadText(dir / "game.rec"), poprange::testing::ReadText(dir / "game.txt")};
}

inline const Recorded& Golden(const std::string& name) {
  static std::map<std::string, Recorded> games;
  auto it = games.find(name);
  if (it == games.end()) it = games.emplace(name, RecordGolden(name)).first;
  return it->second;
}

class BoardServer : public OnBothEngines {
 protected:
  void SetUp() override {
    OnBothEngines::SetUp();
    if (IsSkipped()) return;
    settings_.database = url_;
    settings_.dataDir = POPRANGE_SOURCE_DIR;
    settings_.workers = 2;
    settings_.sendsPerMinute = 0;
    Customise(settings_, limits_);
    board_ = std::make_unique<Board>(settings_);
    server_ = std::make_unique<HttpServer>(
        "127.0.0.1:0", limits_,
        [this](Request r, std::function<void(Response)> later) {
          return board_->Handle(std::move(r), std::move(later));
        },
        trustProxy_);
    port_ = server_->Port();
  }
  void TearDown() override {
    if (board_) board_->Queue().Close();
    server_.reset();
    board_.reset();
  }
  // What a test changes before the board starts.
  virtual void Customise(BoardSettings&, HttpLimits&) {}

  Reply Send(const std::string& body, const std::string& query = "") {
    return Fetch(port_, "POST", "/api/games" + query, body);
  }
  Reply Get(const std::string& target, const std::string& headers = "") {
    return Fetch(port_, "GET", target, {}, headers);
  }

  BoardSettings settings_;
  HttpLimits limits_;
  std::string trustProxy_;
  std::unique_ptr<Board> board_;
  std::unique_ptr<HttpServer> server_;
  uint16_t port_ = 0;
};

}  // namespace poprange::board::testing
