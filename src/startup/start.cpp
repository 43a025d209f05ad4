#include <cmath>
#include <fstream>
#include <system_error>

#include "game/state_init.hpp"
#include "graphics/sheet_loader.hpp"
#include "input/mouse.hpp"
#include "startup/startup.hpp"
#include "text/text_effects.hpp"

namespace poprange {

namespace {

bool CanWriteInto(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) return false;
  const std::filesystem::path probe = dir / ".poprange-write-test";
  bool ok = false;
  {
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    ok = static_cast<bool>(out);
  }
  std::filesystem::remove(probe, ec);
  return ok;
}

StartEnd SheetProblem(Machine& machine, const std::string& message) {
  return StartEnd{1, ReportSheetProblem(machine, message)};
}

}  // namespace

std::filesystem::path ResolveScoresDir(const std::filesystem::path& dataDir, const std::filesystem::path& userFolder) {
  const std::filesystem::path beside = dataDir / "high";
  if (userFolder.empty() || CanWriteInto(beside)) return beside;
  return userFolder / "high";
}

std::optional<StartEnd> StartProgram(Context& ctx, const StartSettings& settings) {
  Machine& machine = ctx.machine;
  StartMouse(machine.mouse);
  InitGameState(ctx);
  machine.SetMode(VideoMode::Graphics320x200);
  if (settings.seed) {
    ctx.random.Seed(*settings.seed);
  } else {
    ctx.random.Seed(static_cast<uint32_t>(std::llround(static_cast<double>(machine.port.Clock()) * 1000.0)));
  }

  ctx.themeName = ReadThemeName(settings.themeWords);
  ctx.dataDir = settings.dataDir;
  const std::optional<std::filesystem::path> sheet = SheetPath(ctx.dataDir, ctx.themeName);
  const std::string fileName = ctx.themeName + ".bmp";
  if (!CheckSheet(sheet)) return SheetProblem(machine, "The file " + fileName + " doesn't exist.");
  const SheetReport report = LoadSheet(machine.display, ctx.offScreen, *sheet, 0.0f, 0.0f);
  if (!report.usable) return SheetProblem(machine, "The file " + fileName + " " + report.reason);

  ctx.scoresDir = ResolveScoresDir(ctx.dataDir, machine.port.UserFolder());
  machine.text.PlaceCursor(1, 1);
  if (const Flow f = TypeText(machine, "Loading.....", 0.5); f != Flow::Go) return StartEnd{0, f};
  ReadTextColour(ctx);
  CutSheet(ctx);
  ComposeBackdrop(ctx);
  return std::nullopt;
}

}  // namespace poprange
