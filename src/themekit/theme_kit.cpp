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

namespace poprange {

namespace {

// The loaded sheet, read the way CutSheet reads it, with the colours the
// game shows.
class LoadedSheet {
 public:
  LoadedSheet(const ScreenImage& image, const Palette& palette) : image_(image), palette_(palette) {}
  uint8_t At(int x, int y) const {
    return image_.Bytes()[kScreenPixelOffset + static_cast<std::size_t>(y) * kSheetWidth + static_cast<std::size_t>(x)];
  }
  // Pixel (x, y) of a region's picture.
  uint8_t In(const SheetRegion& r, int x, int y) const { return At(r.rect.x + x, r.rect.y + y); }
  Rgb6 Colour(uint8_t index) const { return palette_[index]; }

 private:
  const ScreenImage& image_;
  const Palette& palette_;
};

// The template, pixels and colours, to recognise what is left of it by
// what the player would see: a re-quantised or re-ordered copy of it has
// other indices but the same colours.
struct TemplateSheet {
  std::vector<uint8_t> pixels = TemplatePixels();
  Palette colours = [] {
    Palette p{};
    const auto rgb = TemplatePalette();
    for (std::size_t k = 0; k < 256; ++k)
      p[k] = {static_cast<uint8_t>(rgb[3 * k] >> 2), static_cast<uint8_t>(rgb[3 * k + 1] >> 2),
              static_cast<uint8_t>(rgb[3 * k + 2] >> 2)};
    return p;
  }();
  uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * kSheetWidth + x)]; }
};

// Within what a re-quantising tool moves a colour.
bool Near(Rgb6 a, Rgb6 b) {
  auto close = [](int u, int v) { return u - v <= 6 && v - u <= 6; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

std::string ColourText(Rgb6 c) {
  return "(" + std::to_string(Expand6(c.r)) + ", " + std::to_string(Expand6(c.g)) + ", " +
         std::to_string(Expand6(c.b)) + ")";
}

// Sheet pixel (x, y) still shows the template: drawn, in the template's
// colour there, or in its entry where the palette was changed.
bool ShowsTemplate(const LoadedSheet& sheet, const TemplateSheet& templ, int x, int y) {
  const uint8_t v = sheet.At(x, y), t = templ.At(x, y);
  return v != 0 && t != 0 && (v == t || Near(sheet.Colour(v), templ.colours[t]));
}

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
  const TemplateSheet& templ;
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

// Where a player meets a picture, to say where a remnant of the template shows.
std::string WhereSeen(const SheetRegion& r) {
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
  if (r.array != SheetArray::tileBank && r.array != SheetArray::targetBank) return;
  const SheetRect& p = kTemplatePlate;
  const uint8_t plateInk = templ.At(r.rect.x + p.x, r.rect.y + p.y);
  int plate = 0, plateSame = 0, letters = 0, lettersSame = 0;
  Rgb6 plateColour{}, letterColour{};
  for (int y = r.rect.y + p.y; y < r.rect.y + p.y + p.h; ++y)
    for (int x = r.rect.x + p.x; x < r.rect.x + p.x + p.w; ++x) {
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
  struct Side {
    bool onEdge;
    const char* name;
    int x, y, dx, dy, length;  // the line's first pixel, its step, and the step inward
    int inX, inY;
  };
  const SheetRect& q = r.rect;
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
      const uint8_t inside = sheet.At(x + side.inX, y + side.inY);
      if (inside == 0 || !Near(sheet.Colour(inside), sheet.Colour(sheet.At(x, y)))) ++standsOut;
    }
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
  CheckPlate(sheet, r, ref.templ, findings);
  if (!r.missedWhenEmpty.empty()) CheckEdge(sheet, r, ref.templ, findings);
}

// How far apart two colours are to the eye: the ratio of their relative
// luminances, 1 for the same and 21 for black and white.
double Contrast(Rgb6 a, Rgb6 b) {
  auto linear = [](uint8_t v6) {
    const double v = Expand6(v6) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  auto luminance = [&](Rgb6 c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); };
  const double x = luminance(a) + 0.05, y = luminance(b) + 0.05;
  return x > y ? x / y : y / x;
}
constexpr double kReadable = 2.0;

// The index that fills the outer ring of the pictures drawn over the ground,
// which the painter meant to be transparent; nullopt when that is entry 0 or
// no index clearly does.
std::optional<uint8_t> RingColour(const LoadedSheet& sheet) {
  std::array<int, 256> count{};
  int total = 0;
  for (const SheetRegion& r : SheetRegions()) {
    if (r.array != SheetArray::targetBank && !IsDecoration(r) && !IsCrosshair(r)) continue;
    for (int y = 0; y < r.rect.h; ++y)
      for (int x = 0; x < r.rect.w; ++x)
        if (x == 0 || y == 0 || x == r.rect.w - 1 || y == r.rect.h - 1) {
          ++count[sheet.In(r, x, y)];
          ++total;
        }
  }
  const auto most = static_cast<uint8_t>(std::max_element(count.begin() + 1, count.end()) - count.begin());
  if (count[most] * 2 < total || count[most] < 3 * count[0]) return std::nullopt;
  return most;
}

// Pictures surrounded by another entry than 0, which the game leaves out.
void CheckRing(const LoadedSheet& sheet, std::vector<ThemeFinding>& findings) {
  const Rgb6 ground = sheet.Colour(0);
  if (const std::optional<uint8_t> ring = RingColour(sheet)) {
    const std::string colour = ColourText(sheet.Colour(*ring));
    findings.push_back(Finding(
        FindingKind::transparentMoved, nullptr, 0,
        "palette: the pictures over the ground are surrounded by entry " + std::to_string(*ring) + ", " + colour +
            ", but the game leaves out entry 0, " + ColourText(ground) + " (players see boxes of " + colour +
            " around the targets, decorations and crosshair; put that colour on entry 0, as --convert-sheet does)"));
  }
}

// Text is written on entry 0's colour.
void CheckTextColours(const LoadedSheet& sheet, uint8_t swatch, int coloursUsed, std::vector<ThemeFinding>& findings) {
  const Rgb6 ground = sheet.Colour(0);
  const struct {
    uint8_t entry;
    const char* what;
    const char* read;
  } texts[] = {
      {swatch, "swatch (166, 75)", "the loading countdown and the table of best scores"},
      {15, "palette entry 15", "the \"Loading.....\" line, written before the swatch is read"},
  };
  for (const auto& t : texts) {
    if (t.entry == 0 || t.entry >= coloursUsed || (&t != &texts[0] && swatch == 15)) continue;
    const Rgb6 ink = sheet.Colour(t.entry);
    if (Contrast(ink, ground) >= kReadable) continue;
    findings.push_back(Finding(FindingKind::textUnreadable, nullptr, 1,
                               std::string(t.what) + " is colour " + std::to_string(t.entry) + ", " + ColourText(ink) +
                                   ", on text's ground of entry 0, " + ColourText(ground) +
                                   " (players can hardly read " + t.read + "; make it bright)"));
  }
}

void CheckReordered(const LoadedSheet& sheet, const TemplateSheet& templ, uint8_t swatch,
                    std::vector<ThemeFinding>& findings) {
  const Rgb6 ground = sheet.Colour(0);
  // A tool that sorts the palette moves the template's colours, and with
  // them what the game takes from entries 0 and 15.
  std::array<bool, 256> used{};
  for (const SheetRegion& r : SheetRegions())
    for (int y = 0; y < r.rect.h; ++y)
      for (int x = 0; x < r.rect.w; ++x) used[sheet.In(r, x, y)] = true;
  used[swatch] = true;
  int moved = 0, inPlace = 0;
  for (int k = 0; k < 256; ++k) {
    if (!used[static_cast<std::size_t>(k)]) continue;
    const Rgb6 c = sheet.Colour(static_cast<uint8_t>(k));
    if (c == templ.colours[static_cast<std::size_t>(k)]) {
      ++inPlace;
    } else if (std::find(templ.colours.begin(), templ.colours.end(), c) != templ.colours.end()) {
      ++moved;
    }
  }
  if (moved + inPlace < 4 || moved <= inPlace) return;
  std::string changes;
  if (!(ground == templ.colours[0])) changes += "entry 0, which the game never draws, holds " + ColourText(ground);
  if (!Near(sheet.Colour(15), templ.colours[15]))
    changes += std::string(changes.empty() ? "" : ", and ") + "entry 15, the \"Loading.....\" line's colour, holds " +
               ColourText(sheet.Colour(15));
  if (changes.empty()) return;
  findings.push_back(
      Finding(FindingKind::paletteReordered, nullptr, moved,
              "palette: " + Plural(moved, "of the template's colours is", "of the template's colours are") +
                  " at another entry, as when a tool re-orders them: " + changes +
                  " (--convert-sheet puts every colour back on the template's entry)"));
}

void CheckPalette(const LoadedSheet& sheet, const TemplateSheet& templ, int coloursUsed,
                  std::vector<ThemeFinding>& findings) {
  const uint8_t swatch = sheet.At(kSwatchX, kSwatchY);
  CheckRing(sheet, findings);
  CheckTextColours(sheet, swatch, coloursUsed, findings);
  CheckReordered(sheet, templ, swatch, findings);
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
  const TemplateSheet templ;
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
  CheckPalette(sheet, templ, report.coloursUsed, check.findings);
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
  return Examine(LoadedSheet(*image, display->palette), report);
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
