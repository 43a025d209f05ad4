/*
 * Takes the program from its options to its exit status. RunProgram puts a GameLog around start-up
 * and the game when a recording or a trace is asked for, and runs them bare otherwise.
 * StartProgram fills the context in the order the later steps need, and a sheet problem ends it
 * with status 1 before the game. A log that cannot be opened gives 2, and nothing is started.
 */
#include "startup/run.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "game/loop.hpp"
#include "game/state_init.hpp"
#include "graphics/sheet_loader.hpp"
#include "input/mouse.hpp"
#include "startup/record.hpp"
#include "startup/startup.hpp"
#include "text/text_effects.hpp"

#ifndef POPRANGE_INSTALLED_DATA
#define POPRANGE_INSTALLED_DATA "/usr/local/share/poprange"
#endif

namespace poprange {

std::filesystem::path ResolveDataDir(const Options& options) {
  // Taken unchecked: a wrong folder shows up later as a missing sheet.
  if (!options.dataDir.empty()) return options.dataDir;
  std::error_code ec;
  if (std::filesystem::is_directory("gfx", ec)) return std::filesystem::current_path(ec);
  return POPRANGE_INSTALLED_DATA;
}

namespace {

// Finds out by creating a file in dir. As a side effect dir itself is made and stays; whether that
// worked is left to the is_directory test.
bool CanWriteInto(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) return false;
  const std::filesystem::path probe = dir / ".poprange-write-test";
  bool ok = false;
  {
    // The inner block closes the stream before the remove, since Windows does not delete a file
    // that is open.
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    ok = static_cast<bool>(out);
  }
  std::filesystem::remove(probe, ec);
  return ok;
}

}  // namespace

std::filesystem::path ResolveScoresDir(const std::filesystem::path& dataDir, const std::string& userFolder) {
  const std::filesystem::path beside = dataDir / "high";
  // Without a user folder there is no second choice, so the first is returned untested.
  if (userFolder.empty() || CanWriteInto(beside)) return beside;
  return std::filesystem::path(userFolder) / "high";
}

std::optional<int> StartProgram(const Options& options, Context& ctx) {
  Platform& platform = ctx.platform;
  StartMouse(platform);
  InitGameState(ctx);
  platform.SetMode(VideoMode::Graphics320x200);
  if (options.seed) {
    ctx.random.Seed(*options.seed);
  } else {
    ctx.random.Seed(static_cast<uint32_t>(std::llround(static_cast<double>(platform.Clock()) * 1000.0)));
  }

  ctx.themeName = ReadThemeName(options.themeWords);
  ctx.dataDir = ResolveDataDir(options);
  const std::optional<std::filesystem::path> sheet = SheetPath(ctx.dataDir, ctx.themeName);
  const std::string fileName = SheetFileName(ctx.themeName, sheet);
  if (!CheckSheet(sheet)) {
    ReportSheetProblem(ctx, "The file " + fileName + " doesn't exist.");
    return 1;
  }
  const SheetReport report = LoadSheet(platform, "OffScreen", ctx.offScreen, *sheet, 0.0f, 0.0f);
  if (!report.usable) {
    // The reason's first line is the problem; the rest, if any, how to mend it.
    const std::size_t end = std::min(report.reason.find('\n'), report.reason.size());
    // A reason of one line makes end its size, and substr throws when it starts past the end; the
    // inner min holds the start at the size, which gives empty advice.
    ReportSheetProblem(ctx, "The file " + fileName + " " + report.reason.substr(0, end),
                       std::string_view(report.reason).substr(std::min(end + 1, report.reason.size())));
    return 1;
  }

  ctx.scoresDir = ResolveScoresDir(ctx.dataDir, platform.UserDataFolder());
  platform.PlaceCursor(1, 1);
  TypeText(ctx, "Loading.....", 0.5);
  ReadTextColour(ctx);
  CutSheet(ctx);
  // Must follow CutSheet, which fills the tile bank drawn from here.
  ComposeBackdrop(ctx);
  return std::nullopt;
}

namespace {

int RunStartAndGame(const Options& options, Context& ctx) {
  if (const std::optional<int> status = StartProgram(options, ctx)) return *status;
  return RunGame(ctx);
}

}  // namespace

int RunProgram(const Options& options, Context& ctx) {
  if (options.record.empty() && options.trace.empty()) return RunStartAndGame(options, ctx);
  // The files are finished however the run ends, even by a closed window.
  GameLog log(ctx);
  std::string error;
  if (!log.Open(options, error)) {
    std::fprintf(stderr, "poprange: %s\n", error.c_str());
    return 2;
  }
  int status = 0;
  try {
    status = RunStartAndGame(options, ctx);
  } catch (const ProgramEnd&) {
    // No status can be returned while the exception passes on, so a failed close is only printed.
    if (!log.Close(error, true)) std::fprintf(stderr, "poprange: %s\n", error.c_str());
    throw;
  }
  if (!log.Close(error)) {
    std::fprintf(stderr, "poprange: %s\n", error.c_str());
    // A failed log spoils a good run but does not replace a failing status of the game's own.
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace poprange
