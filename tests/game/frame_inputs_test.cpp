// The one input path as the frame loop uses it: what a frame asks for, in
// order and how often, is what a recording holds. The path itself is
// machine/'s (tests/machine/input_path_test.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/context.hpp"
#include "game/loop.hpp"
#include "game/state_init.hpp"
#include "machine/input_journal.hpp"
#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

using Journal = testing::InputJournal;

TEST(FrameInputs, EachFrameAsksForItsInputsInTheOrderOfTheRules) {
  const struct {
    const char* script;
    FrameEnd end;
    const char* passed;
  } cases[] = {
      // The time test reads the clock after the frame is shown and its keys
      // have come; the poll then takes one.
      {"start 200\nat 0 key a\nat 1 mouse 100 50\nat 1 key esc\n", FrameEnd::Escape,
       "P C B0 M C K97 C T97 E0 B1 M C K27 C T27 E1"},
      // Once the time is up no key is taken.
      {"start 200\nstep 100\nat 1 key esc\n", FrameEnd::TimeUp, "P C B0 M C C T- E0 B1 M C K27 C E1"},
  };
  for (const auto& c : cases) {
    const ScriptParse parse = ParseScript(c.script);
    ASSERT_FALSE(parse.error);
    HeadlessPlatform port(parse.script);
    auto ctx = std::make_unique<Context>(port);
    InitGameState(*ctx);
    Journal journal;
    ctx->machine.SetInputHook(&journal);
    StartGame(*ctx);
    FrameEnd end = FrameEnd::Continue;
    for (int frame = 0; frame < 2 && end == FrameEnd::Continue; ++frame) end = RunFrame(*ctx);
    EXPECT_EQ(end, c.end) << c.script;
    EXPECT_EQ(journal.text, c.passed) << c.script;
  }
}

}  // namespace
}  // namespace poprange
