#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bench.hpp"
#include "app/kit_command.hpp"
#include "app/options.hpp"
#include "app/outputs.hpp"
#include "app/run.hpp"
#include "app/script_file.hpp"
#include "app/verify.hpp"
#include "app/watch.hpp"
#include "files/console.hpp"
#include "files/files.hpp"
#include "files/png.hpp"
#include "files/program.hpp"
#include "platform/headless/headless_platform.hpp"
#include "poprange/version.hpp"
#ifdef POPRANGE_HAVE_SDL
#include "platform/sdl/sdl_platform.hpp"
#endif
#ifdef POPRANGE_WEB
#include "platform/web/web_platform.hpp"
#endif

using namespace poprange;

namespace {

void WriteScreenshot(const Display& display, const std::filesystem::path& path) {
  const Picture shown = display.Shown();
  std::vector<uint8_t> rgb(static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height) * 3);
  PictureRgb(shown, rgb.data());
  if (!WritePng(path, static_cast<std::size_t>(shown.width), static_cast<std::size_t>(shown.height), rgb.data()))
    WriteErrorLine("poprange: cannot write the screenshot " + PathText(path));
}

std::unique_ptr<Platform> MakePlatform(Options& options, int& status) {
  if (options.headless) {
    Script script;
    if (!options.script.empty()) {
      std::string problem;
      std::optional<Script> loaded = LoadScript(options.script, problem);
      if (!loaded) {
        WriteErrorLine("poprange: " + problem);
        status = 2;
        return nullptr;
      }
      script = std::move(*loaded);
      // A script may carry the seed of the game it replays, and when it was played.
      if (!options.seed) options.seed = script.seed;
      if (script.header.played) options.played = *script.header.played;
    } else if (options.bench) {
      script = BenchScript();
    }
    const double step = options.fps > 0 ? 1.0 / options.fps : 1.0 / 30.0;
    auto headless = std::make_unique<HeadlessPlatform>(std::move(script), step);
#ifdef POPRANGE_WEB
    // In the page a script is a replay to watch: it gives the input and the
    // clock, and the page shows the frames at their pace.
    WebOptions web;
    web.fps = options.fps;
    web.replay = std::move(headless);
    return CreateWebPlatform(std::move(web));
#else
    return headless;
#endif
  }
#if defined(POPRANGE_WEB)
  WebOptions web;
  web.fps = options.fps;
  return CreateWebPlatform(std::move(web));
#elif defined(POPRANGE_HAVE_SDL)
  SdlOptions sdl;
  sdl.scale = options.scale;
  sdl.fullscreen = options.fullscreen;
  sdl.aspect = options.aspect;
  sdl.fps = options.fps;
  std::string error;
  std::unique_ptr<Platform> platform = CreateSdlPlatform(sdl, error);
  if (!platform) {
    WriteErrorLine(error);
    status = 1;
  }
  return platform;
#else
  WriteErrorLine("poprange: this build has no window; run with --headless");
  status = 1;
  return nullptr;
#endif
}

// --replay: the recording and its sheet are checked before the window opens.
int WatchRecording(Options options) {
  int status = 0;
  const std::optional<Script> script = PrepareReplay(options, status);
  if (!script) return status;
  std::vector<GameFile> ours = GameFilesOf(options, {});
  ours.push_back({options.replay, "the recording replayed"});
  if (const std::string why = CheckOutputs(options, ours); !why.empty()) {
    WriteErrorLine("poprange: " + why);
    return 2;
  }
  std::unique_ptr<Platform> window = MakePlatform(options, status);
  if (!window) return status;
  Replay replay(*window, *script);
  status = replay.Run(options);
  if (!options.screenshot.empty()) WriteScreenshot(replay.Game().machine.display, options.screenshot);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  AttachToConsole();
  const std::vector<std::string> args = ProgramArguments(argc, argv);
  const OptionsParse parsed = ParseOptions(args);
  if (!parsed.error.empty()) {
    WriteErrorLine("poprange: " + parsed.error);
    return 2;
  }
  Options options = parsed.options;
  if (options.help) {
    const std::filesystem::path dataDir = ResolveDataDir(options);
    std::fputs(UsageText(dataDir, ThemesIn(dataDir)).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("poprange %s\n", POPRANGE_VERSION);
    return 0;
  }
  // The theme kit needs no window and starts no game.
  if (const std::optional<int> kit = RunThemeKit(options)) return *kit;
  if (!options.verify.empty()) return RunVerify(options);
  if (!options.replay.empty()) return WatchRecording(options);

  // Every file the run will write is checked before anything starts.
  if (const std::string why = CheckOutputs(options, GameFilesOf(options, {})); !why.empty()) {
    WriteErrorLine("poprange: " + why);
    return 2;
  }
  int status = 0;
  std::unique_ptr<Platform> platform = MakePlatform(options, status);
  if (!platform) return status;
  if (const std::string why = CheckOutputs(options, GameFilesOf(options, platform->UserFolder())); !why.empty()) {
    WriteErrorLine("poprange: " + why);
    return 2;
  }
  auto ctx = std::make_unique<Context>(*platform);
  status = options.bench ? RunBench(options, *ctx) : ExitStatus(RunProgram(options, *ctx));
  if (!options.screenshot.empty()) WriteScreenshot(ctx->machine.display, options.screenshot);
  return status;
}
