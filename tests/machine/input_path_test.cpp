// The machine's one input path: every reading it hands out passes once, in
// the order it was asked for, to the one hook; a frame's record holds what
// that frame read and nothing from before it.
#include "machine/input_path.hpp"
#include "machine/host.hpp"

#include <gtest/gtest.h>

#include <string>

#include "machine/machine.hpp"
#include "platform/headless/headless_platform.hpp"

namespace poprange {
namespace {

// What passes as words: P play, B0 frame 0 begins, M mouse, C clock,
// K97 a press of 'a', T97 'a' taken (T- nothing), E0 frame 0 ends.
class Journal final : public InputHook {
 public:
  void OnInput(const Input& in) override {
    if (!text.empty()) text += ' ';
    switch (in.kind) {
      case Input::Kind::Play:
        text += 'P';
        break;
      case Input::Kind::FrameBegin:
        text += 'B' + std::to_string(in.frame);
        break;
      case Input::Kind::Mouse:
        text += 'M';
        break;
      case Input::Kind::Clock:
        text += 'C';
        break;
      case Input::Kind::Press:
        text += 'K' + std::to_string(*in.key);
        break;
      case Input::Kind::Take:
        text += in.key ? 'T' + std::to_string(*in.key) : std::string("T-");
        break;
      case Input::Kind::FrameEnd:
        text += 'E' + std::to_string(in.frame);
        break;
    }
  }
  std::string text;
};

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
