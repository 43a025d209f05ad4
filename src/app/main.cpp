#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bench.hpp"
#include "app/data_dir.hpp"
#include "app/import.hpp"
#include "app/kit_command.hpp"
#include "app/options.hpp"
#include "app/outputs.hpp"
#include "app/run.hpp"
#include "app/run_plan.hpp"
#include "app/send.hpp"
#include "app/settings_file.hpp"
#include "app/verify.hpp"
#include "app/watch.hpp"
#include "files/console.hpp"
#include "files/path_text.hpp"
#include "files/png.hpp"
#include "files/program.hpp"
#include "files/user_folder.hpp"
#include "machine/host.hpp"
#include "platform/headless/headless_platform.hpp"
#include "poprange/version.hpp"
#ifdef POPRANGE_HAVE_SDL
#include "platform/sdl/sdl_platform.hpp"
#endif
#ifdef POPRANGE_WEB
#include <emscripten/emscripten.h>

#include "files/file_lock.hpp"
#include "platform/web/web_platform.hpp"
#include "scores/high_scores.hpp"
#endif

using namespace poprange;

#ifdef POPRANGE_WEB
// The page calls this as it goes away (closed, or reloaded): a game that
// ran to its end keeps its score, though the program never returns.
namespace {
OwedScore* owedByTheRun = nullptr;
}
// Each save is kept at once where the browser keeps it however the page
// goes, then in its storage (web_library.js).
extern "C" void poprange_web_take_turn();
extern "C" void poprange_web_saved();
extern "C" EMSCRIPTEN_KEEPALIVE void poprange_end_now() {
  if (owedByTheRun) owedByTheRun->SaveNow();
}
#endif

namespace {

#ifdef POPRANGE_WINDOW_PROGRAM
char** programArgv = nullptr;
#endif

// The run's status with the screenshot written: a picture asked for and not
// written fails the run, as a recording does.
int WithScreenshot(int status, const Display& display, const std::filesystem::path& path) {
  if (path.empty()) return status;
  const Picture shown = display.Shown();
  std::vector<uint8_t> rgb(static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height) * 3);
  PictureRgb(shown, rgb.data());
  if (WritePng(path, static_cast<std::size_t>(shown.width), static_cast<std::size_t>(shown.height), rgb.data()))
    return status;
  WriteErrorLine("poprange: cannot write the screenshot " + PathText(path));
  return status == kExitOk ? kExitFailed : status;
}

#ifdef POPRANGE_HAVE_SDL
SdlOptions::Presenter SdlPresenter(Presenter presenter) {
  switch (presenter) {
    case Presenter::Gpu:
      return SdlOptions::Presenter::Gpu;
    case Presenter::Surface:
      return SdlOptions::Presenter::Surface;
    case Presenter::Auto:
      break;
  }
  return SdlOptions::Presenter::Auto;
}
#endif

std::unique_ptr<Platform> MakePlatform(const RunPlan& plan, int& status) {
  if (plan.headless) return std::make_unique<HeadlessPlatform>(plan.script, FrameStep(plan));
#if defined(POPRANGE_WEB)
  (void)status;
  SetStoreTurn({poprange_web_take_turn, poprange_web_saved});
  WebOptions web;
  web.fps = plan.fps;
  return CreateWebPlatform(web);
#elif defined(POPRANGE_WINDOW_PROGRAM)
  // The window program is this one with SDL: the same command line, in this
  // process, so it answers for the run as this would have.
  (void)plan;
  const std::filesystem::path window = ExecutablePath().parent_path() / POPRANGE_WINDOW_PROGRAM;
  const std::string why = ReplaceProgram(window, programArgv);
  WriteErrorLine("poprange: cannot start the window program " + PathText(window) + " (" + why +
                 "); run with --headless");
  status = kExitFailed;
  return nullptr;
#elif defined(POPRANGE_HAVE_SDL)
  SdlOptions sdl;
  sdl.scale = plan.window.scale;
  sdl.fullscreen = plan.window.fullscreen;
  sdl.aspect = plan.window.aspect;
  sdl.presenter = SdlPresenter(plan.window.presenter);
  sdl.timingLog = plan.window.timingLog;
  sdl.fps = plan.fps;
  sdl.sensitivity = plan.window.sensitivity;
  sdl.relativeMouse = plan.window.relativeMouse;
  std::string error;
  std::unique_ptr<Platform> platform = CreateSdlPlatform(sdl, error);
  if (!platform) {
    WriteErrorLine(error);
    status = kExitFailed;
  }
  return platform;
#else
  (void)plan;
  WriteErrorLine("poprange: this build has no window; run with --headless");
  status = kExitFailed;
  return nullptr;
#endif
}

// Every file the run will write is checked before anything starts.
bool OutputsCanBeWritten(const RunPlan& plan) {
  const std::string why = CheckOutputs(plan);
  if (!why.empty()) WriteErrorLine("poprange: " + why);
  return why.empty();
}

// --replay: the recording and its sheet are checked before the window opens.
int WatchRecording(const RunPlan& plan) {
  if (const int status = CheckReplay(plan); status != kExitOk) return status;
  if (!OutputsCanBeWritten(plan)) return kExitBadInput;
  int status = kExitOk;
  std::unique_ptr<Platform> window = MakePlatform(plan, status);
  if (!window) return status;
  Replay replay(*window, plan);
  return WithScreenshot(replay.Run(), replay.Game().machine.display, plan.outputs.screenshot);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef POPRANGE_WINDOW_PROGRAM
  programArgv = argv;
#endif
  AttachToConsole();
  const std::vector<std::string> args = ProgramArguments(argc, argv);
  const OptionsParse parsed = ParseOptions(args);
  if (!parsed.error.empty()) {
    WriteErrorLine("poprange: " + parsed.error);
    return kExitBadInput;
  }
  Options options = parsed.options;
  if (options.help) {
    const DataDirChoice data = ChooseDataDir(options.dataDir);
    std::fputs(UsageText(data.dir, data.why, ThemesIn(data.dir)).c_str(), stdout);
    return kExitOk;
  }
  if (options.version) {
    std::printf("poprange %s\n", POPRANGE_VERSION);
    return kExitOk;
  }
  // The theme kit needs no window and starts no game; nor does sending a
  // game to a board.
  if (const std::optional<int> kit = RunThemeKit(options)) return *kit;
  if (!options.sendUrl.empty()) return RunSend(options);
  // A game for a board is played on a seed the board gives, its token
  // written in the recording.
  if (!options.boardUrl.empty())
    if (const std::optional<int> failed = TakeBoardSeed(options)) return *failed;
  if (!options.importFrom.empty()) {
#ifdef POPRANGE_WEB
    // The page's tables are in the folder it mounted, which its port names.
    return RunImport(options, CreateWebPlatform({})->UserFolder());
#else
    return RunImport(options, PerUserFolder());
#endif
  }
  // The player's settings are the window's: a headless run or a verdict reads none.
  if (!options.headless && options.verify.empty()) {
    if (const std::filesystem::path user = PerUserFolder(); !user.empty()) {
      const std::string problem = ReadSettingsFile(user / kSettingsFileName, options);
      if (!problem.empty()) {
        WriteErrorLine("poprange: " + problem);
        return kExitBadInput;
      }
    }
  }
  PlannedRun planned = PlanRun(options);
  if (planned.plan.kind == RunKind::Verify) return RunVerify(options, planned);
  if (!planned.problem.empty()) {
    WriteErrorLine("poprange: " + planned.problem);
    return planned.status;
  }
  RunPlan& plan = planned.plan;
  if (plan.kind == RunKind::Replay) return WatchRecording(plan);

  if (!OutputsCanBeWritten(plan)) return kExitBadInput;
  int status = kExitOk;
  std::unique_ptr<Platform> platform = MakePlatform(plan, status);
  if (!platform) return status;
  plan.userFolder = platform->UserFolder();
  if (!OutputsCanBeWritten(plan)) return kExitBadInput;
  auto ctx = std::make_unique<Context>(*platform);
  if (plan.kind == RunKind::Bench) {
    status = RunBench(plan, *ctx);
  } else {
    OwedScore owed;
#ifdef POPRANGE_WEB
    owedByTheRun = &owed;
#endif
    status = ExitStatus(RunToEnd(ctx->machine, RunProgram(plan, *ctx, &owed)));
#ifdef POPRANGE_WEB
    owedByTheRun = nullptr;
#endif
  }
  return WithScreenshot(status, ctx->machine.display, plan.outputs.screenshot);
}
