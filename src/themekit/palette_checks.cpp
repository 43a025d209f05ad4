/*
 * Checks a theme sheet's palette for colours that sit on the wrong entries or make text hard to
 * read. CheckPalette reads the swatch pixel once and runs three independent checks, each of which
 * appends to the same list of findings. They look for a surround that is not entry 0, for text too
 * close to its ground, and for template colours that have moved to other entries.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "themekit/sheet_checks.hpp"

namespace poprange::kit {

namespace {

// How far apart two colours are to the eye: the ratio of their relative
// luminances, 1 for the same and 21 for black and white.
double Contrast(Rgb6 a, Rgb6 b) {
  // Undoes the sRGB curve, since luminance is a weighted sum of linear light and not of stored
  // values.
  auto linear = [](uint8_t v6) {
    const double v = Expand6(v6) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  auto luminance = [&](Rgb6 c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); };
  // The 0.05 keeps the division finite for black: white on black gives 1.05 / 0.05 = 21. Dividing
  // the larger by the smaller makes the order of the arguments irrelevant.
  const double x = luminance(a) + 0.05, y = luminance(b) + 0.05;
  return x > y ? x / y : y / x;
}
// A ratio below this is reported; exactly 2 passes.
constexpr double kReadable = 2.0;

// The index that fills the outer ring of the pictures drawn over the ground,
// which the painter meant to be transparent; nullopt when that is entry 0 or
// no index clearly does.
std::optional<uint8_t> RingColour(const LoadedSheet& sheet) {
  // Counts edge pixels by index over all the chosen pictures together, so one picture with an odd
  // border does not decide the answer.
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
  // The search starts at entry 1, because entry 0 is the surround the game expects; on a tie the
  // lowest index wins.
  const auto most = static_cast<uint8_t>(std::max_element(count.begin() + 1, count.end()) - count.begin());
  // The winner needs at least half of the ring and three times entry 0's share. Of 1000 ring
  // pixels, 600 of entry 5 against 150 of entry 0 gives 5; against 250 it gives nothing, as 600 is
  // less than 750.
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
    // Entry 0 would be compared with itself, and an entry at or past coloursUsed is not judged.
    // When the swatch is itself 15, the first row has covered it, so the second is skipped to
    // avoid a double finding.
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
  // Only entries that the pictures use are compared, so leftover palette entries cannot sway the
  // count.
  for (const SheetRegion& r : SheetRegions())
    for (int y = 0; y < r.rect.h; ++y)
      for (int x = 0; x < r.rect.w; ++x) used[sheet.In(r, x, y)] = true;
  // The swatch's entry counts even where no region covers that pixel.
  used[swatch] = true;
  int moved = 0, inPlace = 0;
  for (int k = 0; k < 256; ++k) {
    if (!used[static_cast<std::size_t>(k)]) continue;
    const Rgb6 c = sheet.Colour(static_cast<uint8_t>(k));
    // The entry's own place is tested first, so a colour the template holds twice is not taken as
    // moved while it matches there. A colour the template lacks counts on neither side.
    if (c == templ.colours[static_cast<std::size_t>(k)]) {
      ++inPlace;
    } else if (std::find(templ.colours.begin(), templ.colours.end(), c) != templ.colours.end()) {
      ++moved;
    }
  }
  // Needs four or more template colours, most of them moved: 5 moved and 2 in place go on, while 3
  // and 3, or 3 and 0, stop here.
  if (moved + inPlace < 4 || moved <= inPlace) return;
  std::string changes;
  if (!(ground == templ.colours[0])) changes += "entry 0, which the game never draws, holds " + ColourText(ground);
  if (!Near(sheet.Colour(15), templ.colours[15]))
    changes += std::string(changes.empty() ? "" : ", and ") + "entry 15, the \"Loading.....\" line's colour, holds " +
               ColourText(sheet.Colour(15));
  // A shuffle that leaves entries 0 and 15 right is not reported. Entry 0 must match exactly,
  // while entry 15 need only be near.
  if (changes.empty()) return;
  findings.push_back(
      Finding(FindingKind::paletteReordered, nullptr, moved,
              "palette: " + Plural(moved, "of the template's colours is", "of the template's colours are") +
                  " at another entry, as when a tool re-orders them: " + changes +
                  " (--convert-sheet puts every colour back on the template's entry)"));
}

}  // namespace

void CheckPalette(const LoadedSheet& sheet, const TemplateSheet& templ, int coloursUsed,
                  std::vector<ThemeFinding>& findings) {
  const uint8_t swatch = sheet.At(kSwatchX, kSwatchY);
  CheckRing(sheet, findings);
  CheckTextColours(sheet, swatch, coloursUsed, findings);
  CheckReordered(sheet, templ, swatch, findings);
}

}  // namespace poprange::kit
