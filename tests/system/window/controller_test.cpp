// The game in a window played with a controller alone: SDL's virtual
// controller plugged into the game's own process (virtual_pad.c, loaded
// with LD_PRELOAD) and moved through a FIFO; the window's title says which
// wait the game is at.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "machine/notices.hpp"
#include "startup/test_sheet.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::EnvChanges;

// SDL's numbers for the controller's buttons and axes.
constexpr int kA = 0, kX = 2, kStart = 6, kUp = 11, kRight = 14;  // kUp + 1: down, kRight - 1: left
constexpr int kLeftX = 0, kLeftY = 1, kRightTrigger = 5;

// With a pad in hand the window speaks of its buttons.
const std::string kDash = " \xE2\x80\x94 ";
const std::string kTitleTimeUp = "poprange" + kDash + std::string(kWaitTimeUpPlace.pad);
const std::string kTitleName = "poprange" + kDash + std::string(kWaitName.pad);
const std::string kTitleEnd = "poprange" + kDash + std::string(kWaitEnd.pad);

class ControllerGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // A game that has ended closes its end of the FIFO; the test goes on to say why.
    std::signal(SIGPIPE, SIG_IGN);
    for (const char* tool : {"Xvfb", "xdotool", "xprop"}) {
      tools_[tool] = testing::FindOnPath(tool);
      if (tools_[tool].empty())
        GTEST_SKIP() << tool << " is not installed; the controller's test needs Xvfb, xdotool and xprop";
    }
    scratch_ =
        testing::ScratchDir(std::string("pad_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                            "_" + std::to_string(getpid()));
    display_ = std::make_unique<testing::VirtualDisplay>(tools_["Xvfb"], scratch_, 1024, 768);
    if (display_->Display().empty()) GTEST_SKIP() << "Xvfb does not start: " << display_->Problem();
    fifo_ = scratch_ / "pad.fifo";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    data_ = scratch_ / "data";
    testing::WriteTestSheet(data_, "T");
    // A table whose last place any score takes, so every game asks for a name.
    std::filesystem::create_directories(data_ / "high");
    std::ofstream table(data_ / "high" / "T.dat", std::ios::binary);
    for (int k = 0; k < 10; ++k) table << "XXXXXXXX\r\n-1000 \r\n";
  }

  void TearDown() override {
    if (pad_ >= 0) close(pad_);
    game_.reset();
    display_.reset();
    std::error_code ec;
    if (!scratch_.empty() && !HasFailure()) std::filesystem::remove_all(scratch_, ec);
  }

  EnvChanges GameEnv() const {
    // The run's own preloads stay: the sanitized suite's keeps libraries
    // loaded, so that a leak inside one is named and suppressed.
    std::string preload = POPRANGE_VIRTUAL_PAD;
    if (const char* kept = std::getenv("LD_PRELOAD"); kept != nullptr && *kept != '\0')
      preload = std::string(kept) + ":" + preload;
    return {{"DISPLAY", display_->Display()},
            {"SDL_AUDIODRIVER", "dummy"},
            {"XDG_DATA_HOME", (scratch_ / "user").string()},
            {"LD_PRELOAD", preload},
            {"POPRANGE_VIRTUAL_PAD", fifo_.string()}};
  }

  // The game started, its window found and the FIFO to its pad open.
  bool Start(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{POPRANGE_EXE, "--data", data_.string(), "--scale", "1", "--seed", "1"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("T");
    return Launch(argv);
  }
  bool Launch(const std::vector<std::string>& argv) {
    game_ = std::make_unique<ChildProcess>(argv, GameEnv(), scratch_ / "game.out", scratch_ / "game.err");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (pad_ < 0 && std::chrono::steady_clock::now() < deadline) {
      pad_ = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);  // fails until the game's side reads
      if (pad_ < 0) std::this_thread::sleep_for(20ms);
    }
    if (pad_ < 0) return false;
    fcntl(pad_, F_SETFL, 0);
    const testing::ChildEnd found =
        testing::RunToEnd({tools_["xdotool"], "search", "--sync", "--onlyvisible", "--class", "^poprange$"},
                          {.env = {{"DISPLAY", display_->Display()}}, .timeout = 10s});
    window_ = found.out.substr(0, found.out.find('\n'));
    return !window_.empty();
  }

  void Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{tools_["xdotool"]};
    argv.insert(argv.end(), args.begin(), args.end());
    const testing::ChildEnd run = testing::RunToEnd(argv, {.env = {{"DISPLAY", display_->Display()}}, .timeout = 5s});
    EXPECT_EQ(run.exitStatus, 0) << "xdotool " << args.front() << ": " << run.err;
  }

  void Pad(const std::string& line) {
    const std::string l = line + "\n";
    // Once the game has ended nobody reads: the game's status says the rest.
    if (write(pad_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) gone_ = true;
  }
  void Press(int button) {
    Pad("button " + std::to_string(button) + " 1");
    std::this_thread::sleep_for(60ms);
    Pad("button " + std::to_string(button) + " 0");
    std::this_thread::sleep_for(60ms);
  }

  std::string Title() {
    const testing::ChildEnd run = testing::RunToEnd({tools_["xprop"], "-id", window_, "-notype", "_NET_WM_NAME"},
                                                    {.env = {{"DISPLAY", display_->Display()}}, .timeout = 3s});
    const std::size_t open = run.out.find('"');
    return open == std::string::npos ? std::string() : run.out.substr(open + 1, run.out.rfind('"') - open - 1);
  }
  bool AwaitTitle(const std::string& want, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Title() != want && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100ms);
    return Title() == want;
  }

  // Plays for 80 of the game's 90 seconds, pressing nothing near the end so
  // that no press meant for the game ends the wait after it: sweeps, small
  // corrections, held and single shots, reloads. Then waits for the time.
  void PlayUntilTimeUp(const std::function<void(int)>& each = {}) {
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; std::chrono::steady_clock::now() < start + 80s; ++round) {
      if (each) each(round);
      const int sx = (round % 4 < 2 ? 1 : -1) * 32767, sy = (round % 3 - 1) * 20000;
      Pad("axis " + std::to_string(kLeftX) + " " + std::to_string(sx));
      Pad("axis " + std::to_string(kLeftY) + " " + std::to_string(sy));
      std::this_thread::sleep_for(250ms);
      Pad("axis " + std::to_string(kLeftX) + " 9000");  // a small correction
      Pad("axis " + std::to_string(kLeftY) + " 0");
      Pad("axis " + std::to_string(kRightTrigger) + " 32767");  // held: shot after shot
      std::this_thread::sleep_for(400ms);
      Pad("axis " + std::to_string(kRightTrigger) + " -32768");
      Pad("axis " + std::to_string(kLeftX) + " 0");
      Press(kA);
      Press(kRight);
      Press(kX);
    }
    AwaitTitle(kTitleTimeUp, 30s);
  }

  std::map<std::string, std::string> tools_;
  std::filesystem::path scratch_, fifo_, data_;
  std::unique_ptr<testing::VirtualDisplay> display_;
  std::unique_ptr<ChildProcess> game_;
  std::string window_;
  int pad_ = -1;
  bool gone_ = false;
};

// A press at a wait counts once the wait is this old (half a second, and a margin).
constexpr auto kGrace = 700ms;

TEST_F(ControllerGame, AWholeGameWithTheControllerAloneTheNameByLettersAndItsRecordingVerifies) {
  const std::filesystem::path recording = scratch_ / "game.rec", text = scratch_ / "game.txt";
  ASSERT_TRUE(Start({"--record", recording.string(), "--record-text", text.string()}))
      << testing::ReadText(scratch_ / "game.err");
  Pad("attach");
  PlayUntilTimeUp();
  ASSERT_EQ(Title(), kTitleTimeUp) << testing::ReadText(scratch_ / "game.err");
  // A counts at a wait once the wait is half a second old, as a click does.
  std::this_thread::sleep_for(kGrace);
  Press(kA);
  ASSERT_TRUE(AwaitTitle(kTitleName, 5s)) << "A does not end the wait: \"" << Title() << "\"";
  // P (sixteen turns up), the next place, A, the next, 9 (down twice from an empty place).
  for (int i = 0; i < 16; ++i) Press(kUp);
  Press(kRight);
  Press(kUp);
  Press(kRight);
  Press(kUp + 1);
  Press(kUp + 1);
  Press(kStart);
  ASSERT_TRUE(AwaitTitle(kTitleEnd, 5s)) << "Start does not end the name: \"" << Title() << "\"";
  // The mouse's right button (which ends no wait): the words are the mouse and keyboard's again.
  Xdotool({"windowfocus", "--sync", window_});
  Xdotool({"mousemove", "--window", window_, "100", "100", "click", "3"});
  EXPECT_TRUE(AwaitTitle("poprange" + kDash + std::string(kNoticeEnd), 5s)) << Title();
  std::this_thread::sleep_for(kGrace);
  Press(kA);
  const std::optional<int> status = game_->Wait(10s);
  ASSERT_TRUE(status) << "A does not end the table's wait";
  EXPECT_EQ(*status, 0) << testing::ReadText(scratch_ / "game.err");

  const std::string table = testing::ReadText(data_ / "high" / "T.dat");
  EXPECT_NE(table.find("PA9\r\n"), std::string::npos) << table;
  // The pad reached the game as the mouse and keys: aimed, fired and reloaded.
  const std::string lines = testing::ReadText(text);
  EXPECT_NE(lines.find(" buttons left"), std::string::npos) << "no shot";
  EXPECT_NE(lines.find(" buttons right"), std::string::npos) << "no reload";
  int moves = 0;
  for (std::size_t at = lines.find(" mouse "); at != std::string::npos; at = lines.find(" mouse ", at + 1)) ++moves;
  EXPECT_GT(moves, 100) << "the crosshair hardly moved";
  // The last turns as the keys they stand for: the blank, then 9 in its place, and Enter.
  EXPECT_NE(lines.find("then key A\nthen key space\nthen key backspace\nthen key 9\nthen key enter\n"),
            std::string::npos)
      << "the name's keys are not in the recording";
  const testing::ChildEnd verify =
      testing::RunToEnd({POPRANGE_EXE, "--verify", recording.string(), "--data", data_.string()}, {.timeout = 120s});
  EXPECT_EQ(verify.exitStatus, 0) << verify.out << verify.err;
}

TEST_F(ControllerGame, APadPulledOutInPlayLetsGoAndOnePluggedInAtAWaitEndsIt) {
  const std::filesystem::path text = scratch_ / "game.txt";
  ASSERT_TRUE(Start({"--record-text", text.string()})) << testing::ReadText(scratch_ / "game.err");
  Pad("attach");
  PlayUntilTimeUp([&](int round) {
    if (round != 3) return;
    // Pulled out with the trigger held: the button is let go.
    Pad("axis " + std::to_string(kRightTrigger) + " 32767");
    std::this_thread::sleep_for(300ms);
    Pad("detach");
    std::this_thread::sleep_for(1500ms);
    Pad("attach");
  });
  ASSERT_EQ(Title(), kTitleTimeUp) << testing::ReadText(scratch_ / "game.err");
  Pad("detach");
  std::this_thread::sleep_for(300ms);
  // No key, and no "press A" with no pad to press it on.
  EXPECT_EQ(Title(), "poprange" + kDash + std::string(kNoticeTimeUpPlace)) << "pulling the pad out is a key";
  Pad("attach");
  std::this_thread::sleep_for(300ms);
  Press(kA);
  ASSERT_TRUE(AwaitTitle(kTitleName, 5s)) << "A on a pad plugged in at the wait does not end it: \"" << Title() << "\"";
  Press(kStart);  // an empty name
  ASSERT_TRUE(AwaitTitle(kTitleEnd, 5s));
  Pad("detach");
  Pad("attach");
  std::this_thread::sleep_for(kGrace);
  Press(kStart);
  const std::optional<int> status = game_->Wait(10s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0) << testing::ReadText(scratch_ / "game.err");
  // A second and a half with the pad out, the trigger held as it went: the
  // button is up in every frame of it.
  const std::string lines = testing::ReadText(text);
  EXPECT_NE(lines.find(" buttons left"), std::string::npos);
}

TEST_F(ControllerGame, WithTheMouseReadAsMovementTheCrosshairGoesByTheMovementTimesTheSensitivity) {
  const std::filesystem::path text = scratch_ / "game.txt";
  ASSERT_TRUE(Start({"--mouse", "relative", "--sensitivity", "2", "--record-text", text.string()}))
      << testing::ReadText(scratch_ / "game.err");
  Xdotool({"windowfocus", "--sync", window_});
  std::this_thread::sleep_for(500ms);
  // Five moves of 10 window pixels at scale 1: 100 pixels of the game at sensitivity 2.
  for (int i = 0; i < 5; ++i) {
    Xdotool({"mousemove_relative", "--", "10", "0"});
    std::this_thread::sleep_for(100ms);
  }
  std::this_thread::sleep_for(300ms);
  Xdotool({"key", "Escape"});
  const std::optional<int> status = game_->Wait(10s);
  ASSERT_TRUE(status) << "Escape does not end the game";
  EXPECT_EQ(*status, 0) << testing::ReadText(scratch_ / "game.err");
  const std::string lines = testing::ReadText(text);
  int lastX = -1;
  for (std::size_t at = lines.find(" mouse "); at != std::string::npos; at = lines.find(" mouse ", at + 1))
    lastX = std::atoi(lines.c_str() + at + 7);
  EXPECT_GE(lastX, 319 + 180) << "the crosshair did not go by the movement:\n" << lines.substr(0, 2000);
}

// A replay watched with the pad: A pauses and goes on, the d-pad sets the
// speed, and the window's words are the pad's.
TEST_F(ControllerGame, AReplayIsSteeredByThePadAndItsWordsAreThePads) {
  const std::filesystem::path script = scratch_ / "game.txt", recording = scratch_ / "game.rec";
  std::ofstream(script) << "step 0.2\nthen key enter\nthen key space\n";  // 450 frames, an empty name
  const testing::ChildEnd recorded = testing::RunToEnd({POPRANGE_EXE, "--headless", "--script", script.string(),
                                                        "--data", data_.string(), "--record", recording.string(), "T"},
                                                       {.timeout = 60s});
  ASSERT_EQ(recorded.exitStatus, 0) << recorded.err;
  ASSERT_TRUE(Launch({POPRANGE_EXE, "--replay", recording.string(), "--data", data_.string(), "--scale", "1"}))
      << testing::ReadText(scratch_ / "game.err");
  Pad("attach");
  const std::string replay = "poprange" + kDash + "Replay";
  EXPECT_TRUE(AwaitTitle(replay, 5s)) << Title();
  Press(kA);
  EXPECT_TRUE(AwaitTitle(replay + " paused: A goes on", 5s)) << Title();
  Press(kA);
  EXPECT_TRUE(AwaitTitle(replay, 5s)) << Title();
  for (int i = 0; i < 4; ++i) Press(kRight);
  Press(kRight - 1);
  EXPECT_TRUE(AwaitTitle(replay + " 4x", 5s)) << Title();
  ASSERT_TRUE(AwaitTitle(replay + " over: press A", 60s)) << Title();
  Press(kA);
  const std::optional<int> status = game_->Wait(10s);
  ASSERT_TRUE(status) << "A does not end the replay";
  EXPECT_EQ(*status, 0) << testing::ReadText(scratch_ / "game.err");
}

}  // namespace
}  // namespace poprange
