// Tasks: the run's steps, resumed by a host. What one awaits runs in turn
// and hands its answer back; a task that waits for its host stops there and
// goes on from the same place; frames come from the block made for them.
#include "platform/task.hpp"

#include <gtest/gtest.h>

#include <string>

namespace poprange {
namespace {

// The host's side: the task that stopped to wait, and how often it did.
struct Host {
  co::coroutine_handle<> waiting;
  int turns = 0;
  struct Turn {
    Host& host;
    bool await_ready() noexcept { return false; }
    void await_suspend(co::coroutine_handle<> task) noexcept { host.waiting = task; }
    void await_resume() noexcept {}
  };
  Turn Wait() { return {*this}; }

  template <typename T>
  T Run(Task<T> task) {
    TaskSteps::Run(task.Start());
    while (!task.Done()) {
      ++turns;
      TaskSteps::Run(std::exchange(waiting, {}));
    }
    return task.Result();
  }
};

Task<int> Letter(Host& host, char c, bool waits) {
  if (waits) co_await host.Wait();
  co_return c;
}

Task<std::string> Word(Host& host, std::string text, bool waits) {
  std::string typed;
  for (char c : text) typed += static_cast<char>(co_await Letter(host, c, waits));
  co_return typed;
}

TEST(Task, AwaitedTasksRunInTurnAndHandTheirAnswersBack) {
  const struct {
    bool waits;
    int turns;
    const char* why;
  } cases[] = {
      {true, 7, "each letter waits for the host once"},
      {false, 0, "tasks that never wait run to their end at once"},
  };
  for (const auto& c : cases) {
    Host host;
    EXPECT_EQ(host.Run(Word(host, "Loading", c.waits)), "Loading") << c.why;
    EXPECT_EQ(host.turns, c.turns) << c.why;
    EXPECT_EQ(TaskFrames::InUse(), 0u) << "every frame given back: " << c.why;
  }
}

Task<int> Count(Host& host, int depth) {
  if (depth == 0) co_return 0;
  co_return 1 + co_await Count(host, depth - 1);
}

TEST(Task, ADeepChainNeedsNoDeepStack) {
  // Each task hands over to the next rather than calling it, so a chain
  // deeper than the block holds still runs (the rest on the heap).
  Host host;
  EXPECT_EQ(host.Run(Count(host, 5000)), 5000);
  EXPECT_EQ(TaskFrames::InUse(), 0u);
}

TEST(Task, FramesComeFromTheBlockWhileTheTaskLives) {
  Host host;
  {
    Task<std::string> word = Word(host, "ab", true);
    EXPECT_GT(TaskFrames::InUse(), 0u);
    TaskSteps::Run(word.Start());
    EXPECT_FALSE(word.Done()) << "stopped at the first letter's wait";
    // Dropped while waiting: its frames and the letter's go back.
  }
  host.waiting = {};
  EXPECT_EQ(TaskFrames::InUse(), 0u);
}

}  // namespace
}  // namespace poprange
