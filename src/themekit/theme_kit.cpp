// The theme checker, and the command line of the whole kit.
#include "themekit/theme_kit.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <system_error>

#include "graphics/image.hpp"
#include "graphics/sheet_loader.hpp"
#include "machine/display.hpp"
#include "themekit/sheet_checks.hpp"

namespace poprange {

using namespace kit;

namespace {

// Sheet pixel (x, y) still shows the template: drawn, in the template's
// colour there, or in its entry where the palette was changed.
bool ShowsTemplate(const LoadedSheet& sheet, const TemplateSheet& templ, int x, int y) {
  // Index 0 is transparent and shows nothing, so a pixel that is 0 on either side never counts as
  // left over. Otherwise the same index is enough, even under a changed palette, and so is a
  // colour within 6 of the 6-bit steps in each channel.
  const uint8_t v = sheet.At(x, y), t = templ.At(x, y);
  return v != 0 && t != 0 && (v == t || Near(sheet.Colour(v), templ.colours[t]));
}

// Halves are the most a bounding box's centre can have.
std::string HalfText(int twice) {
  // Takes twice the coordinate, so a half survives integer arithmetic: 33 gives "16.5" and 32
  // gives "16". The value must not be negative, as -1 would print as "0.5".
  std::string text = std::to_string(twice / 2);
  if (twice % 2 != 0) text += ".5";
  return text;
}

// Opaque means any index but 0, whatever colour the palette gives it. CheckRegion counts once and
// hands the number to the checks that need it.
int OpaquePixels(const LoadedSheet& sheet, const SheetRegion& r) {
  int n = 0;
  for (int y = 0; y < r.rect.h; ++y)
    for (int x = 0; x < r.rect.w; ++x) n += sheet.In(r, x, y) != 0 ? 1 : 0;
  return n;
}

// What a sheet's regions are checked against.
struct Reference {
  const SheetRegion& firstTarget;
  int coloursUsed;
  const TemplateSheet& templ;
};

// Pictures drawn over the ground need transparent pixels around their shape.
void CheckSolid(const SheetRegion& r, int opaque, std::vector<ThemeFinding>& findings) {
  // Only a completely full picture goes on: in a 32 x 32 one, 1023 opaque pixels already pass
  // without a finding. Ground tiles are let off because they have to be full.
  if (opaque < r.rect.w * r.rect.h || IsGround(r)) return;
  std::string_view seen;
  if (r.array == SheetArray::targetBank)
    seen = r.slot == 0 ? "a solid 32 x 32 box for a target, and a shot anywhere in it hits"
                       : "a solid 32 x 32 box for the target in this frame";
  else if (IsDecoration(r))
    seen = "solid 32 x 32 boxes scattered over the ground";
  else if (IsCrosshair(r))
    seen = "a solid 32 x 32 box for the crosshair";
  else
    return;
  findings.push_back(
      Finding(FindingKind::noTransparent, &r, opaque, "no transparent pixel (players see " + std::string(seen) + ")"));
}

void CheckPastPalette(const LoadedSheet& sheet, const SheetRegion& r, int coloursUsed,
                      std::vector<ThemeFinding>& findings) {
  // Valid indices run from 0 to coloursUsed - 1, so with 16 colours index 15 passes and 16 is
  // counted. Index 0 is left out as transparent, not as a colour.
  int past = 0;
  for (int y = 0; y < r.rect.h; ++y)
    for (int x = 0; x < r.rect.w; ++x) past += sheet.In(r, x, y) >= coloursUsed && sheet.In(r, x, y) != 0 ? 1 : 0;
  if (past > 0)
    findings.push_back(Finding(FindingKind::pastPalette, &r, past,
                               Plural(past, "pixel uses a colour", "pixels use colours") + " past the palette's " +
                                   std::to_string(coloursUsed) + " (players see them black)"));
}

// Where a player meets a picture, to say where a remnant of the template shows.
std::string WhereSeen(const SheetRegion& r) {
  // These three tests split the tile bank's slots between them without a gap, so no tile reaches
  // the switch. Its default is therefore left with the two panels.
  if (IsGround(r)) return "on every third cell of the ground";
  if (IsDecoration(r)) return "scattered over the ground";
  if (IsCrosshair(r)) return "on the crosshair";
  switch (r.array) {
    case SheetArray::targetBank:
      return r.slot == 0 ? "on every target as it rises, where shots hit" : "on every target in this frame";
    case SheetArray::sparkBank:
      return r.slot == 0 ? "on every shot mark" : "on the sparks";
    case SheetArray::shellBank:
      return "on the shells";
    case SheetArray::digitBank:
      return "on the digit";
    default:
      return "on the panel";
  }
}

// The template's label plate, left in a 32 x 32 picture. It counts as left
// while half its plate and half its letters still show the template: a
// field of one colour is no plate, whatever that colour.
void CheckPlate(const LoadedSheet& sheet, const SheetRegion& r, const TemplateSheet& templ,
                std::vector<ThemeFinding>& findings) {
  // The plate's rectangle is measured within a 32 x 32 picture, so smaller regions must not get
  // past here: the loops below would read their neighbours.
  if (r.array != SheetArray::tileBank && r.array != SheetArray::targetBank) return;
  const SheetRect& p = kTemplatePlate;
  // The template writes its label one pixel in from the plate's corner, so the corner pixel is
  // bare plate and gives the plate's index.
  const uint8_t plateInk = templ.At(r.rect.x + p.x, r.rect.y + p.y);
  int plate = 0, plateSame = 0, letters = 0, lettersSame = 0;
  Rgb6 plateColour{}, letterColour{};
  for (int y = r.rect.y + p.y; y < r.rect.y + p.y + p.h; ++y)
    for (int x = r.rect.x + p.x; x < r.rect.x + p.x + p.w; ++x) {
      // The template alone decides whether a position is plate or letter; the sheet only decides
      // whether it still matches. Plate and letters are counted apart, as the plate has far more
      // pixels and would outvote repainted letters.
      const bool ink = templ.At(x, y) == plateInk;
      (ink ? plate : letters) += 1;
      if (!ShowsTemplate(sheet, templ, x, y)) continue;
      (ink ? plateSame : lettersSame) += 1;
      (ink ? plateColour : letterColour) = sheet.Colour(sheet.At(x, y));
    }
  // Letters in the plate's own colour make a field, not a plate.
  if (plateSame * 2 < plate || lettersSame * 2 < letters || Near(plateColour, letterColour)) return;
  findings.push_back(Finding(FindingKind::templatePlate, &r, plateSame + lettersSame,
                             "the template's label plate is still there (players see a dark box marked " +
                                 RegionLabel(r) + " " + (IsCrosshair(r) ? "below the crosshair" : WhereSeen(r)) + ")"));
}

// Along the sheet's edges the template's outline is a picture's own first
// row or column. It counts as left while half of that line still shows the
// template and stands out from the row or column inside it.
void CheckEdge(const LoadedSheet& sheet, const SheetRegion& r, const TemplateSheet& templ,
               std::vector<ThemeFinding>& findings) {
  // One side of a picture as a line to walk, so that rows and columns share the loop below. The
  // inward step leads to the neighbour each line pixel is compared with.
  struct Side {
    bool onEdge;
    const char* name;
    int x, y, dx, dy, length;  // the line's first pixel, its step, and the step inward
    int inX, inY;
  };
  const SheetRect& q = r.rect;
  // A side counts only where it touches the sheet's own edge; elsewhere the template's outline
  // lies in the gap outside the picture. A 32-wide picture at x = 288 ends at 320, so its right
  // column is x = 319 and its inner neighbour 318. The bottom edge has no entry; the template
  // keeps its legend in the rows there.
  const Side sides[] = {
      {q.y == 0, "top row", q.x, q.y, 1, 0, q.w, 0, 1},
      {q.x == 0, "left column", q.x, q.y, 0, 1, q.h, 1, 0},
      {q.x + q.w == kSheetWidth, "right column", q.x + q.w - 1, q.y, 0, 1, q.h, -1, 0},
  };
  std::string lines;
  int left = 0;
  for (const Side& side : sides) {
    if (!side.onEdge || side.length < 2) continue;
    int same = 0, standsOut = 0;
    for (int i = 0; i < side.length; ++i) {
      const int x = side.x + side.dx * i, y = side.y + side.dy * i;
      if (!ShowsTemplate(sheet, templ, x, y)) continue;
      ++same;
      // The inward step points away from the sheet's edge, so this read stays on the sheet.
      const uint8_t inside = sheet.At(x + side.inX, y + side.inY);
      // A transparent neighbour counts as contrast before any colours are compared, since entry 0
      // may hold a colour close to the line's and still not be drawn.
      if (inside == 0 || !Near(sheet.Colour(inside), sheet.Colour(sheet.At(x, y)))) ++standsOut;
    }
    // On a side of 32 pixels at least 16 must still match, and of 20 matching ones at least 10
    // must stand out. The second test spares a picture painted evenly in a colour that happens to
    // match.
    if (same * 2 < side.length || standsOut * 2 < same) continue;
    lines += std::string(lines.empty() ? "" : " and ") + side.name;
    left += same;
  }
  if (lines.empty()) return;
  findings.push_back(Finding(FindingKind::templateEdge, &r, left,
                             "the template's edge line is still along its " + lines + " (players see a pink line " +
                                 WhereSeen(r) +
                                 "; on the sheet's edges the outline is the picture's own pixels: paint over it)"));
}

void CheckOutline(const LoadedSheet& sheet, const SheetRegion& r, const SheetRegion& firstTarget,
                  std::vector<ThemeFinding>& findings) {
  // Slot 0 is the shape the other frames are held against, so it is not compared with itself. Both
  // pictures are read at the same x and y, which needs all target frames to be of slot 0's size.
  // Pixels a frame lacks inside that shape are not reported.
  if (r.array != SheetArray::targetBank || r.slot == 0) return;
  int outside = 0;
  for (int y = 0; y < r.rect.h; ++y)
    for (int x = 0; x < r.rect.w; ++x) outside += sheet.In(r, x, y) != 0 && sheet.In(firstTarget, x, y) == 0 ? 1 : 0;
  if (outside > 0)
    findings.push_back(Finding(FindingKind::outsideHitShape, &r, outside,
                               Plural(outside, "opaque pixel", "opaque pixels") +
                                   " outside slot 0's outline (players see target where a shot misses)"));
}

void CheckCentre(const LoadedSheet& sheet, const SheetRegion& r, int opaque, std::vector<ThemeFinding>& findings) {
  if (!IsCrosshair(r)) return;
  // The box starts inside out, so the first opaque pixel sets all four sides. It needs at least
  // one such pixel, which CheckRegion ensures by returning early for an empty picture.
  int left = r.rect.w, right = -1, top = r.rect.h, bottom = -1;
  for (int y = 0; y < r.rect.h; ++y)
    for (int x = 0; x < r.rect.w; ++x) {
      if (sheet.In(r, x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  // The aim point is pixel (16, 16); a box of even width can only come
  // within half a pixel of it, so one pixel of slack.
  const int cx2 = left + right, cy2 = top + bottom;
  // Sums of the first and last pixel are twice the centre, so 32 stands for 16 and the slack of
  // one pixel is 2. Columns 0 to 31 give 31, centre 15.5, and pass; columns 0 to 29 give 29,
  // centre 14.5, and are reported.
  if (cx2 < 30 || cx2 > 34 || cy2 < 30 || cy2 > 34)
    findings.push_back(Finding(FindingKind::crosshairOffCentre, &r, opaque,
                               "crosshair not centred on (16, 16): its pixels centre on (" + HalfText(cx2) + ", " +
                                   HalfText(cy2) + ") (shots land away from its middle)"));
}

void CheckRegion(const LoadedSheet& sheet, const SheetRegion& r, const Reference& ref,
                 std::vector<ThemeFinding>& findings) {
  const int opaque = OpaquePixels(sheet, r);
  // An empty picture gets at most this one finding. Leaving here also keeps CheckCentre from
  // working on a box without pixels. A region with no missedWhenEmpty text may stay empty without
  // a word.
  if (opaque == 0) {
    if (!r.missedWhenEmpty.empty())
      findings.push_back(Finding(FindingKind::empty, &r, 0, "empty (" + std::string(r.missedWhenEmpty) + ")"));
    return;
  }
  const int area = r.rect.w * r.rect.h;
  if (IsGround(r) && opaque < area) {
    const int holes = area - opaque;
    findings.push_back(Finding(
        FindingKind::groundHoles, &r, holes,
        Plural(holes, "transparent pixel", "transparent pixels") + " (the ground shows colour 0 through them)"));
  }
  // Each of these checks picks out the kinds of region it applies to, so they are called for every
  // region that is not empty.
  CheckOutline(sheet, r, ref.firstTarget, findings);
  CheckCentre(sheet, r, opaque, findings);
  CheckSolid(r, opaque, findings);
  // Only pictures the game draws can show black.
  if (!r.missedWhenEmpty.empty()) CheckPastPalette(sheet, r, ref.coloursUsed, findings);
  CheckPlate(sheet, r, ref.templ, findings);
  if (!r.missedWhenEmpty.empty()) CheckEdge(sheet, r, ref.templ, findings);
}

ThemeCheck Examine(const LoadedSheet& sheet, const SheetReport& report) {
  ThemeCheck check;
  // Findings are warnings and never take this back: a sheet the loader accepted stays usable
  // however many there are.
  check.usable = true;
  if (report.width != kSheetWidth || report.height != kSheetHeight) {
    // Both sides must reach the full size to count as larger. A picture of 640 x 100 gets the
    // other wording, because rows are missing from it.
    const bool larger = report.width >= kSheetWidth && report.height >= kSheetHeight;
    check.findings.push_back(Finding(
        FindingKind::sheetSize, nullptr, 0,
        "the picture is " + std::to_string(report.width) + " x " + std::to_string(report.height) + ", not 320 x 200 (" +
            (larger ? "the game reads only its top-left 320 x 200" : "the game takes what lies beyond it as colour 0") +
            ")"));
  }
  const auto regions = SheetRegions();
  // The iterator is dereferenced below without a test, so the region table must always hold slot 0
  // of the target bank.
  const auto firstTarget = std::find_if(regions.begin(), regions.end(), [](const SheetRegion& r) {
    return r.array == SheetArray::targetBank && r.slot == 0;
  });
  // Built once for the whole sheet, since making it draws the full template and converts its
  // palette.
  const TemplateSheet templ;
  const Reference ref{*firstTarget, report.coloursUsed, templ};
  for (const SheetRegion& r : regions) CheckRegion(sheet, r, ref, check.findings);
  // Index 0 is tested first, so the swatch gets one finding at most. The messages spell out its
  // position in digits and have to change along with kSwatchX and kSwatchY.
  const uint8_t swatch = sheet.At(kSwatchX, kSwatchY);
  if (swatch == 0)
    check.findings.push_back(
        Finding(FindingKind::swatchZero, nullptr, 1, "swatch (166, 75) is index 0 (all text will be invisible)"));
  else if (swatch >= report.coloursUsed)
    check.findings.push_back(Finding(FindingKind::pastPalette, nullptr, 1,
                                     "swatch (166, 75) is colour " + std::to_string(swatch) + ", past the palette's " +
                                         std::to_string(report.coloursUsed) + " (all text will be black on black)"));
  CheckPalette(sheet, templ, report.coloursUsed, check.findings);
  return check;
}

ThemeCheck NotUsable(std::string reason) {
  ThemeCheck check;
  // usable keeps its default of false and there are no findings. The reason must read on from "the
  // file ", because CheckLines puts those words before it.
  check.reason = std::move(reason);
  return check;
}

}  // namespace

ThemeCheck CheckThemeBytes(std::span<const uint8_t> file) {
  auto display = std::make_unique<Display>();
  auto image = std::make_unique<ScreenImage>();
  const SheetReport report = LoadSheetBytes(*display, *image, file, 0.0f, 0.0f);
  if (!report.usable) return NotUsable(report.reason);
  // LoadedSheet only refers to the image and the palette, so both owners must live until Examine
  // returns. The result has to be tested for usable first.
  return Examine(LoadedSheet(*image, display->palette), report);
}

ThemeCheck CheckThemeFile(const std::filesystem::path& path) {
  // With an error code these queries report failure instead of throwing. A path that cannot be
  // looked up then counts as not existing.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return NotUsable("does not exist.");
  if (!std::filesystem::is_regular_file(path, ec)) return NotUsable("is not a plain file.");
  const auto size = std::filesystem::file_size(path, ec);
  // When the size cannot be read, the value returned means nothing, so the error is tested first
  // and the loader is left to give its own reason.
  if (!ec && size == 0) return NotUsable("is empty, and the game takes it for a missing sheet.");
  auto display = std::make_unique<Display>();
  auto image = std::make_unique<ScreenImage>();
  const SheetReport report = LoadSheet(*display, *image, path, 0.0f, 0.0f);
  if (!report.usable) return NotUsable(report.reason);
  return Examine(LoadedSheet(*image, display->palette), report);
}

std::vector<std::string> CheckLines(const ThemeCheck& check, const std::string& name) {
  std::vector<std::string> lines;
  for (const ThemeFinding& f : check.findings) lines.push_back(f.text);
  if (check.usable) {
    lines.push_back(name + ": usable");
    return lines;
  }
  std::string line = name + ": not usable: the file ";
  // The reason is cut at its line breaks: "is bad.\nSave it again" gives one line ending in "the
  // file is bad." and a second line "Save it again". Only the first carries the name.
  for (const char c : check.reason) {
    if (c != '\n') {
      line += c;
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  // The last piece has no line break after it, so it is added here. Even an empty reason thus
  // yields a verdict line.
  lines.push_back(line);
  return lines;
}

}  // namespace poprange
