/*
 * Brings a fresh machine to the composed backdrop in two coroutine steps, each of which answers
 * with an empty optional to carry on or a StartEnd to stop. OpenTheme sets up the state and puts
 * the sheet off-screen; LoadTheme then needs that picture, so the order is fixed. A sheet that is
 * absent or unusable ends in a message and a failed status.
 */
#include <algorithm>
#include <cmath>
#include <system_error>

#include "files/console.hpp"
#include "game/state_init.hpp"
#include "graphics/sheet_loader.hpp"
#include "machine/mouse_service.hpp"
#include "startup/startup.hpp"
#include "text/text_effects.hpp"

namespace poprange {

namespace {

// The texts are taken by value so that they live in the coroutine's frame while it waits for the
// key. The result is never empty, so callers can return it as it is.
Task<std::optional<StartEnd>> SheetProblem(Machine& machine, std::string message, std::string advice = {},
                                           std::vector<std::string> notes = {}, std::vector<std::string> help = {}) {
  const Flow flow =
      co_await ReportSheetProblem(machine, std::move(message), std::move(advice), std::move(notes), std::move(help));
  co_return StartEnd{kExitFailed, flow};
}

}  // namespace

Task<std::optional<StartEnd>> OpenTheme(Context& ctx, const StartSettings& settings) {
  Machine& machine = ctx.machine;
  StartMouse(machine);
  InitGameState(ctx);
  machine.SetMode(VideoMode::Graphics320x200);
  if (settings.seed) {
    ctx.random.Seed(*settings.seed);
  } else {
    // The reading is scaled by 1000 and rounded, so 12.345 seeds with 12345; the cast keeps the
    // low 32 bits of a larger number.
    ctx.random.Seed(static_cast<uint32_t>(std::llround(static_cast<double>(machine.ClockNow()) * 1000.0)));
  }

  const ThemeSheet& sheet = settings.sheet;
  ctx.themeName = sheet.theme;
  const std::string fileName = SheetFileName(ctx.themeName, sheet.path);
  if (!sheet.found) {
    // Calling an unset std::function throws, so an unset one gives an empty list instead.
    const std::vector<std::string> notes =
        settings.missingSheetNotes ? settings.missingSheetNotes(ctx.themeName) : std::vector<std::string>{};
    const std::vector<std::string> help =
        settings.missingSheetHelp ? settings.missingSheetHelp(ctx.themeName) : std::vector<std::string>{};
    co_return co_await SheetProblem(machine, "The file " + fileName + " " + NoSheetReason(sheet.path), {}, notes, help);
  }
  const SheetReport report = sheet.unread.empty()
                                 ? LoadSheetBytes(machine.display, ctx.offScreen, sheet.bytes, 0.0f, 0.0f)
                                 : SheetReport{.reason = sheet.unread};
  if (!report.usable) {
    // The reason's first line is the problem; the rest, if any, how to mend it.
    const std::size_t end = std::min(report.reason.find('\n'), report.reason.size());
    // With no line break, end is the reason's size; the clamp then keeps end + 1 from passing the
    // size, where substr would throw, and the advice comes out empty.
    co_return co_await SheetProblem(machine, "The file " + fileName + " " + report.reason.substr(0, end),
                                    report.reason.substr(std::min(end + 1, report.reason.size())));
  }

  co_return std::nullopt;
}

Task<std::optional<StartEnd>> LoadTheme(Context& ctx) {
  Machine& machine = ctx.machine;
  machine.text.PlaceCursor(1, 1);
  // Twelve characters at half a tenth each take at least 0.6 seconds. A flow other than Go here is
  // the run being ended, not a failure, hence kExitOk.
  if (const Flow f = co_await TypeText(machine, "Loading.....", 0.5); f != Flow::Go) co_return StartEnd{kExitOk, f};
  ReadTextColour(ctx);
  CutSheet(ctx);
  ComposeBackdrop(ctx);
  co_return std::nullopt;
}

Task<std::optional<StartEnd>> StartProgram(Context& ctx, const StartSettings& settings) {
  if (std::optional<StartEnd> end = co_await OpenTheme(ctx, settings)) co_return end;
  co_return co_await LoadTheme(ctx);
}

}  // namespace poprange
