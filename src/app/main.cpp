#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bench.hpp"
#include "app/data_dir.hpp"
#include "app/game_record.hpp"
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
#include <emscripten/html5.h>

#include "files/file_lock.hpp"
#include "platform/web/web_platform.hpp"
#endif
#include "scores/high_scores.hpp"

using namespace poprange;

namespace {

// Everything one run keeps alive until its end: its port, the game (or the
// replay) on it, the score it owes, and the run itself as a task.
struct Program {
  RunPlan plan;
  std::unique_ptr<Platform> port;
  std::unique_ptr<HeadlessPlatform> headless;
  std::unique_ptr<Context> ctx;
  std::unique_ptr<Replay> replay;
  OwedScore owed;
  std::optional<std::string> noted;  // the name the page last kept with the score owed
  std::optional<Task<RunEnd>> run;

  Machine& TheMachine() { return replay ? replay->Game().machine : ctx->machine; }
};

}  // namespace

#ifdef POPRANGE_WEB
extern "C" void poprange_web_ended(int status);
// The page's tabs take turns at the browser's storage; each save is kept at
// once where the browser keeps it however the page goes, then in its storage
// (web_library.js).
extern "C" int poprange_web_ask_turn();
extern "C" int poprange_web_turn_held();
extern "C" void poprange_web_saved();
extern "C" void poprange_web_let_go();

namespace {
Program* thePagesProgram = nullptr;
}

// The page calls this as it goes away (closed, or reloaded): a game that
// ran to its end keeps its score, though the run never ends.
extern "C" EMSCRIPTEN_KEEPALIVE void poprange_end_now() {
  if (thePagesProgram) thePagesProgram->owed.SaveNow();
}

// The score owed is kept by the page however the browser goes
// (web/page/owed.js), and put in its table at the page's next start if it
// was not saved: this before any run, the name and the recording in files
// of the folder given; 1 when it is in the table.
extern "C" void poprange_web_owe(const char* theme, int score, const char* name, int nameLength, const char* recording,
                                 int length);
extern "C" void poprange_web_owed_saved();
extern "C" EMSCRIPTEN_KEEPALIVE int poprange_settle_owed(const char* data, const char* user, const char* theme,
                                                         int score, const char* owed) {
  const auto read = [owed](const char* name) {
    std::ifstream in(std::filesystem::path(owed) / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string problem =
      SettleOwedScore(data, user, theme, static_cast<int16_t>(score), read("name"), read("recording"));
  if (!problem.empty()) WriteErrorLine(problem);
  return problem.empty() ? 1 : 0;
}
#endif

namespace {

#ifdef POPRANGE_WINDOW_PROGRAM
char** programArgv = nullptr;

// Runs the window program, this one with SDL and the board's HTTP client, in
// this process with the same command line, so it answers for the run as
// this would have; returns only when it cannot start, having said so.
void BecomeTheWindowProgram(const std::string& otherwise) {
  const std::filesystem::path window = ExecutablePath().parent_path() / POPRANGE_WINDOW_PROGRAM;
  const std::string why = ReplaceProgram(window, programArgv);
  WriteErrorLine("poprange: cannot start the window program " + PathText(window) + " (" + why + ")" + otherwise);
}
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

std::unique_ptr<Platform> MakePlatform(const RunPlan& plan, int& status) {
#if defined(POPRANGE_WEB)
  (void)plan;
  (void)status;
  SetStoreTurn({[] { return poprange_web_ask_turn() != 0; }, [] { return poprange_web_turn_held() != 0; },
                poprange_web_saved, poprange_web_let_go});
  return CreateWebPlatform();
#elif defined(POPRANGE_WINDOW_PROGRAM)
  (void)plan;
  BecomeTheWindowProgram("; run with --headless");
  status = kExitFailed;
  return nullptr;
#elif defined(POPRANGE_HAVE_SDL)
  std::string error;
  std::unique_ptr<Platform> platform = CreateSdlPlatform(plan.window, error);
  if (!platform) {
    // --replay takes no --headless: --verify is its way without a display.
    WriteErrorLine(error + (plan.kind == RunKind::Replay
                                ? " Run with --verify to check the recording without a display."
                                : " Run with --headless to play without a display."));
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

// The run over, its status.
int Finish(Program& program, const RunEnd& end) {
  return WithScreenshot(ExitStatus(end), program.TheMachine().display, program.plan.outputs.screenshot);
}

#ifdef POPRANGE_WEB
// The page's host: the run's turns in the browser's animation frames, never
// one that blocks, so the page needs no stack unwinding; the status goes to
// the page when the run is over.
constexpr double kTurnMs = 6;  // of each animation frame at most, in a busy wait

// From the time's-up on, and again with each letter of the name; let go of
// once saved.
void KeepOwed(Program& program) {
  const TableGame* game = program.owed.Game();
  if (game == nullptr || game->replay || program.owed.SavedAlready() || !program.ctx) {
    if (program.noted) poprange_web_owed_saved();
    program.noted.reset();
    return;
  }
  std::string name = program.owed.NameSoFar();
  if (program.noted == name) return;
  const std::optional<std::string> recording = game->recording ? game->recording() : std::nullopt;
  poprange_web_owe(program.ctx->themeName.c_str(), game->score, name.data(), static_cast<int>(name.size()),
                   recording ? recording->data() : "", recording ? static_cast<int>(recording->size()) : 0);
  program.noted = std::move(name);
}

void PageTurn(void* arg) {
  Program& program = *static_cast<Program*>(arg);
  Machine& machine = program.TheMachine();
  // A frame is shown in the animation frame nearest its time, so each stays
  // up for the same refreshes: half a refresh early rather than most of one late.
  static double last = 0, refresh = 1000.0 / 60;
  const double began = emscripten_get_now();
  if (last > 0 && began - last < 50) refresh = std::max(began - last, 4.0);
  last = began;
  const auto early = static_cast<uint64_t>(refresh * 500);
  // Turns while the run has something to do now (a busy wait's), within
  // the share of the animation frame a busy wait may take.
  while (!program.run->Done() && emscripten_get_now() - began < kTurnMs) {
    const uint64_t next = machine.Step(early);
    if (next > machine.Now()) break;
  }
  KeepOwed(program);
  if (!program.run->Done()) return;
  if (program.replay && !program.replay->EndSeen()) return;
  const int status = Finish(program, program.run->Result());
  emscripten_cancel_main_loop();
  thePagesProgram = nullptr;
  delete &program;  // the port, and the browser's copy of the user folder with it
  poprange_web_ended(status);
}

// While the page is out of sight it has no animation frames: a turn as it
// hides and as it shows again holds the game's clock in between.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent*, void* arg) {
  Program& program = *static_cast<Program*>(arg);
  if (!program.run->Done()) program.TheMachine().Step();
  return false;
}

// What main hands the page while the run goes on in its animation frames.
constexpr int kStillRunning = -100;

// --import in the page: the tables it merges into are written by the page's
// other tabs too, so the merge waits in the host's turns for the storage's
// turn, as a save does, takes in what they stored, and writes back before
// the turn goes. The whole archive in one turn: no lock of it gives it back.
struct PageImport {
  Options options;
  std::filesystem::path userFolder;
};

void ImportTurn(void* arg) {
  auto* import = static_cast<PageImport*>(arg);
  if (!StoreTurnHeld()) return;
  const int status = RunImport(import->options, import->userFolder);
  emscripten_cancel_main_loop();
  delete import;
  poprange_web_saved();
  poprange_web_ended(status);
}

int ImportInTheStoresTurn(const Options& options) {
  SetStoreTurn({[] { return poprange_web_ask_turn() != 0; }, [] { return poprange_web_turn_held() != 0; }, nullptr,
                poprange_web_let_go});
  // The page's tables are in the folder it mounted, which its port names.
  auto* import = new PageImport{options, CreateWebPlatform()->UserFolder()};
  AskStoreTurn();
  // Timed turns rather than animation frames, which a page out of sight has none of.
  emscripten_set_main_loop_arg(ImportTurn, import, 30, 0);
  return kStillRunning;
}
#endif

// The run to its end: the plain host's loop, or the page's animation frames.
int Drive(std::unique_ptr<Program> program) {
  Machine& machine = program->TheMachine();
  machine.SetPace(program->plan.fps);
  machine.SetPadSensitivity(program->plan.window.sensitivity);
  if (program->plan.window.timingLog) machine.LogTiming();
#ifdef POPRANGE_WEB
  if (!program->headless) {
    machine.Begin(program->run->Start());
    thePagesProgram = program.get();
    emscripten_set_visibilitychange_callback(program.get(), false, OnVisibility);
    emscripten_set_main_loop_arg(PageTurn, program.release(), 0, 0);
    return kStillRunning;
  }
#endif
  const RunEnd end = RunToEnd(machine, std::move(*program->run));
  if (program->replay) {
    Platform& window = *program->port;
    while (!program->replay->EndSeen()) window.Sleep(window.Ticks() + Replay::kEndLook);
  }
  return Finish(*program, end);
}

// --replay: the recording and its sheet are checked before the window opens.
int WatchRecording(const RunPlan& plan) {
  if (const int status = CheckReplay(plan); status != kExitOk) return status;
  if (!OutputsCanBeWritten(plan)) return kExitBadInput;
  int status = kExitOk;
  auto program = std::make_unique<Program>();
  program->plan = plan;
  program->port = MakePlatform(program->plan, status);
  if (!program->port) return status;
  program->replay = std::make_unique<Replay>(*program->port, program->plan);
  program->run.emplace(program->replay->Play());
  return Drive(std::move(program));
}

// --send, and --board's seed: a game for a board is played on a seed the
// board gives, its token written in the recording. Only the program that
// links the HTTP client asks; a status to end with, or none.
std::optional<int> AskTheBoard(Options& options) {
  if (options.sendUrl.empty() && options.boardUrl.empty()) return std::nullopt;
#if defined(POPRANGE_HAVE_CURL)
  if (!options.sendUrl.empty()) return RunSend(options, PostOverHttp);
  return TakeBoardSeed(options, PostOverHttp);
#else
#if defined(POPRANGE_WINDOW_PROGRAM) && defined(POPRANGE_BOARD_CLIENT)
  BecomeTheWindowProgram("");
  return kExitFailed;
#else
  WriteErrorLine(std::string("poprange: ") + (options.sendUrl.empty() ? "--board" : "--send") +
                 " is not in this build (it was built without an HTTP client)");
  return kExitBadInput;
#endif
#endif
}

// What the command line asks that needs no game (help, the version, the
// theme kit, a send, an import), and what changes the options before the
// plan (a board's seed, the player's settings): a status to end with, or none.
std::optional<int> BeforeThePlan(Options& options) {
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
  if (const std::optional<int> status = AskTheBoard(options)) return *status;
  if (!options.importFrom.empty()) {
#ifdef POPRANGE_WEB
    return ImportInTheStoresTurn(options);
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
  return std::nullopt;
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
  if (const std::optional<int> done = BeforeThePlan(options)) return *done;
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
  auto program = std::make_unique<Program>();
  program->plan = std::move(plan);
  if (program->plan.headless) {
    program->headless = std::make_unique<HeadlessPlatform>(program->plan.script, FrameStep(program->plan));
    program->ctx = std::make_unique<Context>(*program->headless);
    program->plan.userFolder = program->headless->UserFolder();
  } else {
    program->port = MakePlatform(program->plan, status);
    if (!program->port) return status;
    program->ctx = std::make_unique<Context>(*program->port);
    program->plan.userFolder = program->port->UserFolder();
  }
  if (!OutputsCanBeWritten(program->plan)) return kExitBadInput;
  if (program->plan.kind == RunKind::Bench) {
    status = RunBench(program->plan, *program->ctx);
    return WithScreenshot(status, program->ctx->machine.display, program->plan.outputs.screenshot);
  }
  program->run.emplace(RunProgram(program->plan, *program->ctx, &program->owed));
  return Drive(std::move(program));
}
