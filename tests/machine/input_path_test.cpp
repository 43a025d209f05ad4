// The machine's one input path: every reading it hands out passes once, in
// the order it was asked for, to the one hook; a frame's record holds what
// that frame read and nothing from before it.
#include "machine/input_path.hpp"
#include "machine/host.hpp"

#include <gtest/gtest.h>

#include <string>

#include "machine/input_journal.hpp"
#include "machine/machine.hpp"
#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

using Journal = testing::InputJournal;

TEST(InputPath, EachReadingPassesOnceInOrderAndAFrameKeepsItsOwn) {
  const ScriptParse parse = ParseScript("start 200\nat 0 mouse 639 10\nat 0 buttons left\nat 0 clock 201 202.5\n");
  ASSERT_FALSE(parse.error);
  HeadlessPlatform port(parse.script);
  Machine machine(port);
  Journal journal;
  machine.SetInputHook(&journal);

  machine.ReadClock();  // start-up's reading, before play
  machine.BeginPlay();
  machine.BeginFrame();
  const MouseReading mouse = machine.ReadMouse();
  const double drawn = machine.ReadClock();
  machine.PresentFrame();
  const double tested = machine.ReadClock();
  const std::optional<int> key = machine.PollKey();
  machine.EndFrame();

  EXPECT_EQ(journal.text, "C P B0 M C C T- E0");
  const FrameInputs& read = machine.FrameRead();
  EXPECT_EQ(read.mouse, mouse);
  EXPECT_EQ(read.mouse, (MouseReading{639, 10, true, false}));
  ASSERT_EQ(read.clocks, 2u) << "start-up's reading is not the frame's";
  EXPECT_EQ(read.clock[0], drawn);
  EXPECT_EQ(read.clock[1], tested);
  EXPECT_EQ(read.clock[0], 201.0);
  EXPECT_EQ(read.clock[1], 202.5);
  EXPECT_EQ(read.key, key);

  // A key the port hands over passes as it comes; the next frame starts afresh.
  port.AddThenText("a");
  machine.BeginFrame();
  EXPECT_EQ(machine.FrameRead().clocks, 0u);
  RunToEnd(machine, [&]() -> Task<Flow> {
    co_await machine.WaitInput();
    co_return machine.Status();
  }());
  EXPECT_EQ(machine.PollKey(), 'a');
  machine.EndFrame();
  EXPECT_EQ(journal.text, "C P B0 M C C T- E0 B1 K97 T97 E1");
  EXPECT_EQ(machine.FrameRead().key, 'a');
}

}  // namespace
}  // namespace poprange
