// The theme checker, and the command line of the whole kit.
#include "themekit/theme_kit.hpp"

#include <algorithm>
#include <memory>
#include <string_view>
#include <system_error>

#include "graphics/image.hpp"
#include "graphics/sheet_loader.hpp"
#include "machine/display.hpp"

namespace poprange {

namespace {

// The loaded sheet, read the way CutSheet reads it.
class LoadedSheet {
 public:
  explicit LoadedSheet(const ScreenImage& image) : image_(image) {}
  uint8_t At(int x, int y) const {
    return image_.Bytes()[kScreenPixelOffset + static_cast<std::size_t>(y) * kSheetWidth + static_cast<std::size_t>(x)];
  }
  // Pixel (x, y) of a region's picture.
  uint8_t In(const SheetRegion& r, int x, int y) const { return At(r.rect.x + x, r.rect.y + y); }

 private:
  const ScreenImage& image_;
};

std::string Plural(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Halves are the most a bounding box's centre can have.
std::string HalfText(int twice) {
  std::string text = std::to_string(twice / 2);
  if (twice % 2 != 0) text += ".5";
  return text;
}

int OpaquePixels(const LoadedSheet& sheet, const SheetRegion& r) {
  int n = 0;
  for (int y = 0; y < r.rect.h; ++y)
    for (int x = 0; x < r.rect.w; ++x) n += sheet.In(r, x, y) != 0 ? 1 : 0;
  return n;
}

ThemeFinding Finding(FindingKind kind, const SheetRegion* region, int pixels, std::string detail) {
  std::string text = region ? RegionName(*region) + ": " + detail : std::move(detail);
  return {kind, region, pixels, std::move(text)};
}

// What a sheet's regions are checked against.
struct Reference {
  const SheetRegion& firstTarget;
  int coloursUsed;
  const std::vector<uint8_t>& templatePixels;  // top row first
};

bool IsGround(const SheetRegion& r) { return r.array == SheetArray::tileBank && r.slot <= 2; }
bool IsDecoration(const SheetRegion& r) { return r.array == SheetArray::tileBank && r.slot >= 3 && r.slot <= 5; }
bool IsCrosshair(const SheetRegion& r) { return r.array == SheetArray::tileBank && r.slot >= 6; }

// Pictures drawn over the ground need transparent pixels around their shape.
void CheckSolid(const SheetRegion& r, int opaque, std::vector<ThemeFinding>& findings) {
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
  int past = 0;
  for (int y = 0; y < r.rect.h; ++y)
    for (int x = 0; x < r.rect.w; ++x) past += sheet.In(r, x, y) >= coloursUsed && sheet.In(r, x, y) != 0 ? 1 : 0;
  if (past > 0)
    findings.push_back(Finding(FindingKind::pastPalette, &r, past,
                               Plural(past, "pixel uses a colour", "pixels use colours") + " past the palette's " +
                                   std::to_string(coloursUsed) + " (players see them black)"));
}

// The template's label plate, left where a small picture was painted. It
// counts as left while half its plate and half its letters are still the
// template's: a field of one colour is no plate, whatever that colour.
void CheckPlate(const LoadedSheet& sheet, const SheetRegion& r, const std::vector<uint8_t>& templ,
                std::vector<ThemeFinding>& findings) {
  if (!IsDecoration(r) && !IsCrosshair(r)) return;
  const SheetRect& p = kTemplatePlate;
  const uint8_t plateInk = templ[static_cast<std::size_t>((r.rect.y + p.y) * kSheetWidth + r.rect.x + p.x)];
  int plate = 0, plateSame = 0, letters = 0, lettersSame = 0;
  for (int y = p.y; y < p.y + p.h; ++y)
    for (int x = p.x; x < p.x + p.w; ++x) {
      const uint8_t want = templ[static_cast<std::size_t>((r.rect.y + y) * kSheetWidth + r.rect.x + x)];
      const int same = sheet.In(r, x, y) == want ? 1 : 0;
      (want == plateInk ? plate : letters) += 1;
      (want == plateInk ? plateSame : lettersSame) += same;
    }
  if (plateSame * 2 < plate || lettersSame * 2 < letters) return;
  const std::string where = IsCrosshair(r) ? "below the crosshair" : "scattered over the ground";
  findings.push_back(Finding(FindingKind::templatePlate, &r, plateSame + lettersSame,
                             "the template's label plate is still there (players see a dark box marked " +
                                 RegionLabel(r) + " " + where + ")"));
}

void CheckOutline(const LoadedSheet& sheet, const SheetRegion& r, const SheetRegion& firstTarget,
                  std::vector<ThemeFinding>& findings) {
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
  if (cx2 < 30 || cx2 > 34 || cy2 < 30 || cy2 > 34)
    findings.push_back(Finding(FindingKind::crosshairOffCentre, &r, opaque,
                               "crosshair not centred on (16, 16): its pixels centre on (" + HalfText(cx2) + ", " +
                                   HalfText(cy2) + ") (shots land away from its middle)"));
}

void CheckRegion(const LoadedSheet& sheet, const SheetRegion& r, const Reference& ref,
                 std::vector<ThemeFinding>& findings) {
  const int opaque = OpaquePixels(sheet, r);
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
  CheckOutline(sheet, r, ref.firstTarget, findings);
  CheckCentre(sheet, r, opaque, findings);
  CheckSolid(r, opaque, findings);
  // Only pictures the game draws can show black.
  if (!r.missedWhenEmpty.empty()) CheckPastPalette(sheet, r, ref.coloursUsed, findings);
  CheckPlate(sheet, r, ref.templatePixels, findings);
}

ThemeCheck Examine(const LoadedSheet& sheet, const SheetReport& report) {
  ThemeCheck check;
  check.usable = true;
  if (report.width != kSheetWidth || report.height != kSheetHeight) {
    const bool larger = report.width >= kSheetWidth && report.height >= kSheetHeight;
    check.findings.push_back(Finding(
        FindingKind::sheetSize, nullptr, 0,
        "the picture is " + std::to_string(report.width) + " x " + std::to_string(report.height) + ", not 320 x 200 (" +
            (larger ? "the game reads only its top-left 320 x 200" : "the game takes what lies beyond it as colour 0") +
            ")"));
  }
  const auto regions = SheetRegions();
  const auto firstTarget = std::find_if(regions.begin(), regions.end(), [](const SheetRegion& r) {
    return r.array == SheetArray::targetBank && r.slot == 0;
  });
  const std::vector<uint8_t> templ = TemplatePixels();
  const Reference ref{*firstTarget, report.coloursUsed, templ};
  for (const SheetRegion& r : regions) CheckRegion(sheet, r, ref, check.findings);
  const uint8_t swatch = sheet.At(kSwatchX, kSwatchY);
  if (swatch == 0)
    check.findings.push_back(
        Finding(FindingKind::swatchZero, nullptr, 1, "swatch (166, 75) is index 0 (all text will be invisible)"));
  else if (swatch >= report.coloursUsed)
    check.findings.push_back(Finding(FindingKind::pastPalette, nullptr, 1,
                                     "swatch (166, 75) is colour " + std::to_string(swatch) + ", past the palette's " +
                                         std::to_string(report.coloursUsed) + " (all text will be black on black)"));
  return check;
}

ThemeCheck NotUsable(std::string reason) {
  ThemeCheck check;
  check.reason = std::move(reason);
  return check;
}

}  // namespace

ThemeCheck CheckThemeBytes(std::span<const uint8_t> file) {
  auto display = std::make_unique<Display>();
  auto image = std::make_unique<ScreenImage>();
  const SheetReport report = LoadSheetBytes(*display, *image, file, 0.0f, 0.0f);
  if (!report.usable) return NotUsable(report.reason);
  return Examine(LoadedSheet(*image), report);
}

ThemeCheck CheckThemeFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return NotUsable("does not exist.");
  if (!std::filesystem::is_regular_file(path, ec)) return NotUsable("is not a plain file.");
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size == 0) return NotUsable("is empty, and the game takes it for a missing sheet.");
  auto display = std::make_unique<Display>();
  auto image = std::make_unique<ScreenImage>();
  const SheetReport report = LoadSheet(*display, *image, path, 0.0f, 0.0f);
  if (!report.usable) return NotUsable(report.reason);
  return Examine(LoadedSheet(*image), report);
}

std::vector<std::string> CheckLines(const ThemeCheck& check, const std::string& name) {
  std::vector<std::string> lines;
  for (const ThemeFinding& f : check.findings) lines.push_back(f.text);
  if (check.usable) {
    lines.push_back(name + ": usable");
    return lines;
  }
  std::string line = name + ": not usable: the file ";
  for (const char c : check.reason) {
    if (c != '\n') {
      line += c;
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  lines.push_back(line);
  return lines;
}

}  // namespace poprange
