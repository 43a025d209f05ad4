#include <algorithm>
#include <cmath>
#include <system_error>

#include "files/console.hpp"
#include "game/state_init.hpp"
#include "graphics/sheet_loader.hpp"
#include "input/mouse.hpp"
#include "startup/startup.hpp"
#include "text/text_effects.hpp"

namespace poprange {

namespace {

StartEnd SheetProblem(Machine& machine, const std::string& message, std::string_view advice = {},
                      const std::vector<std::string>& notes = {}, const std::vector<std::string>& help = {}) {
  return StartEnd{kExitFailed, ReportSheetProblem(machine, message, advice, notes, help)};
}

}  // namespace

std::optional<StartEnd> OpenTheme(Context& ctx, const StartSettings& settings) {
  Machine& machine = ctx.machine;
  StartMouse(machine);
  InitGameState(ctx);
  machine.SetMode(VideoMode::Graphics320x200);
  if (settings.seed) {
    ctx.random.Seed(*settings.seed);
  } else {
    ctx.random.Seed(static_cast<uint32_t>(std::llround(static_cast<double>(machine.ClockNow()) * 1000.0)));
  }

  const ThemeSheet& sheet = settings.sheet;
  ctx.themeName = sheet.theme;
  const std::string fileName = SheetFileName(ctx.themeName, sheet.path);
  if (!sheet.found) {
    const std::vector<std::string> notes =
        settings.missingSheetNotes ? settings.missingSheetNotes(ctx.themeName) : std::vector<std::string>{};
    const std::vector<std::string> help =
        settings.missingSheetHelp ? settings.missingSheetHelp(ctx.themeName) : std::vector<std::string>{};
    return SheetProblem(machine, "The file " + fileName + " " + NoSheetReason(sheet.path), {}, notes, help);
  }
  const SheetReport report = sheet.unread.empty()
                                 ? LoadSheetBytes(machine.display, ctx.offScreen, sheet.bytes, 0.0f, 0.0f)
                                 : SheetReport{.reason = sheet.unread};
  if (!report.usable) {
    // The reason's first line is the problem; the rest, if any, how to mend it.
    const std::size_t end = std::min(report.reason.find('\n'), report.reason.size());
    return SheetProblem(machine, "The file " + fileName + " " + report.reason.substr(0, end),
                        std::string_view(report.reason).substr(std::min(end + 1, report.reason.size())));
  }

  return std::nullopt;
}

std::optional<StartEnd> LoadTheme(Context& ctx) {
  Machine& machine = ctx.machine;
  machine.text.PlaceCursor(1, 1);
  if (const Flow f = TypeText(machine, "Loading.....", 0.5); f != Flow::Go) return StartEnd{kExitOk, f};
  ReadTextColour(ctx);
  CutSheet(ctx);
  ComposeBackdrop(ctx);
  return std::nullopt;
}

std::optional<StartEnd> StartProgram(Context& ctx, const StartSettings& settings) {
  if (std::optional<StartEnd> end = OpenTheme(ctx, settings)) return end;
  return LoadTheme(ctx);
}

}  // namespace poprange
