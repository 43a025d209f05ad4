// The plan says which port a run opens and how its window opens, from the
// command line alone.
#include "app/run_plan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.hpp"

namespace poprange {
namespace {

// Parses argument lists with ParseOptions, passes the options through PlanWith, and compares the
// resulting headless flag and window settings with each row's expectation. PlanWith's second
// argument stays empty, so the options alone decide the outcome. The other test stops at the
// parser and checks the error text.
TEST(RunPlan, ThePortAndTheWindowComeFromTheCommandLine) {
  const struct {
    std::vector<std::string> args;
    bool headless;
    // Left as {}, this is WindowSettings' own defaults. In the last row --renderer comes twice,
    // and the later gpu wins over auto.
    WindowSettings window;
  } cases[] = {
      {{"RANGE"}, false, {}},
      {{"--headless", "RANGE"}, true, {}},
      {{"--renderer", "gpu", "--scale", "3", "RANGE"}, false, {3, false, false, Presenter::Gpu}},
      {{"--renderer=surface", "--fullscreen", "--aspect"}, false, {0, true, true, Presenter::Surface}},
      {{"--renderer", "auto", "--renderer", "gpu"}, false, {0, false, false, Presenter::Gpu}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const OptionsParse parse = ParseOptions(c.args);
    ASSERT_EQ(parse.error, "");
    const RunPlan plan = PlanWith(parse.options, {});
    EXPECT_EQ(plan.headless, c.headless);
    EXPECT_EQ(plan.window.scale, c.window.scale);
    EXPECT_EQ(plan.window.fullscreen, c.window.fullscreen);
    EXPECT_EQ(plan.window.aspect, c.window.aspect);
    EXPECT_EQ(plan.window.presenter, c.window.presenter);
  }
}

TEST(RunPlan, ARendererItDoesNotKnowIsNamedBack) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--renderer", "GPU"}, {"--renderer=opengl"}, {"--renderer", ""}}) {
    // The value is the second argument, or what follows the equals sign: "--renderer=opengl" gives
    // "opengl".
    const std::string given = args.size() == 2 ? args[1] : args[0].substr(args[0].find('=') + 1);
    EXPECT_EQ(ParseOptions(args).error, "--renderer takes auto, gpu or surface, not \"" + given + "\"");
  }
}

}  // namespace
}  // namespace poprange
