/*
 * Builds the table of the sheet's pictures while compiling and checks it there too. BuildRegions
 * joins fixed positions and slots with the size each bank declares and the texts chosen by slot;
 * RegionsFit then tests the result in a static_assert. At run time SheetRegions hands out the
 * finished table, and the naming functions turn an entry into text. A new picture size in a bank
 * thus reaches the table by itself, while a new slot needs a position and a text here.
 */
#include "startup/sheet_regions.hpp"

#include <array>
#include <cstddef>

#include "game/context.hpp"
#include "graphics/digits.hpp"

namespace poprange {

namespace {

// Both views point at string literals, so the table may keep them for the whole run.
struct SlotText {
  std::string_view purpose, missed;
};

// Slots 0 to 2 and 3 to 5 are the two groups ComposeBackdrop picks from at random, three pictures
// each, hence the thirds in the texts.
constexpr SlotText TileText(int slot) {
  if (slot <= 2) return {"ground tile", "a third of the ground cells stay bare, in colour 0"};
  if (slot <= 5) return {"decoration", "a third of the decorations never show"};
  if (slot == 6) return {"crosshair at rest", "no crosshair while aiming"};
  if (slot == 7)
    return {"crosshair, first and third recoil frame", "the crosshair vanishes for two frames at every shot"};
  return {"crosshair, middle recoil frame", "the crosshair vanishes for a frame at every shot"};
}

constexpr SlotText TargetText(int slot) {
  switch (slot) {
    case 0:
      return {"target rising and sinking; its pixels decide every hit", "no shot can ever hit a target"};
    case 1:
    case 2:
    case 3:
      return {"target rising and sinking", "the target vanishes for two frames as it rises and two as it sinks"};
    case 4:
      return {"target fully up", "the target vanishes for four frames when fully up"};
    case 8:
      return {"hit target flying away", "a hit target vanishes instead of flying off"};
    // Slots 5, 6 and 7 come here.
    default:
      return {"hit target", "a hit target vanishes for a frame"};
  }
}

constexpr SlotText SparkText(int slot) {
  if (slot == 0) return {"shot mark, left on the ground at every shot", "shots leave no mark"};
  if (slot <= 3) return {"spark thrown by a shot", "a third of the shot sparks are invisible"};
  if (slot <= 6)
    return {"spark thrown by a hit, left on the ground where it lands",
            "a third of the hit sparks are invisible and leave no mark"};
  // Slot 7 ends here: the second spark row cuts it, and its empty text marks a picture nobody
  // misses.
  return {"cut but never shown", ""};
}

constexpr SlotText ShellText(int slot) {
  if (slot == 0) return {"loaded shell", "the magazine looks empty while it is full"};
  if (slot == 5) return {"spent shell, until the reload", "spent shells are invisible until the reload"};
  // Slots 1 to 4, the stages between loaded and spent.
  return {"fired shell, one stage a frame", "a fired shell vanishes for a frame"};
}

// Slot d shows the digit d.
constexpr SlotText kDigitText = {"the digit of its slot number",
                                 "that digit is missing from the score, the multiplier and the seconds left"};

constexpr SheetRegion Make(SheetArray array, int slot, SheetRect rect, SlotText text) {
  return {array, slot, rect, text.purpose, text.missed};
}

constexpr SheetRect At(int x, int y, int w, int h) { return {x, y, w, h}; }
// A picture of bank B's size at (x, y).
template <typename B>
constexpr SheetRect Of(int x, int y) {
  // Taking the size from the bank keeps the area cut and the picture stored the same size.
  return At(x, y, B::kWidth, B::kHeight);
}

// The cut table, row by row.
constexpr std::array<SheetRegion, kRegionCount> BuildRegions() {
  std::array<SheetRegion, kRegionCount> r{};
  std::size_t n = 0;
  // A step of 33 puts tile 8 at x 264 and lets the sparks start at 297. n runs on through all the
  // loops, so their order is the table's order.
  for (int i = 0; i <= 8; ++i) r[n++] = Make(SheetArray::tileBank, i, Of<TileBank>(33 * i, 0), TileText(i));
  for (int i = 0; i <= 8; ++i) r[n++] = Make(SheetArray::targetBank, i, Of<TargetBank>(33 * i, 33), TargetText(i));
  // The sparks lie in two rows of four, 6 apart both ways: slot 5 is at (303, 6).
  for (int i = 0; i <= 3; ++i) r[n++] = Make(SheetArray::sparkBank, i, Of<SparkBank>(297 + 6 * i, 0), SparkText(i));
  for (int i = 0; i <= 3; ++i)
    r[n++] = Make(SheetArray::sparkBank, 4 + i, Of<SparkBank>(297 + 6 * i, 6), SparkText(4 + i));
  // The shells lie in two rows of three: slot 4 is at (105, 92).
  for (int i = 0; i <= 2; ++i) r[n++] = Make(SheetArray::shellBank, i, Of<ShellBank>(99 + 6 * i, 66), ShellText(i));
  for (int i = 0; i <= 2; ++i)
    r[n++] = Make(SheetArray::shellBank, 3 + i, Of<ShellBank>(99 + 6 * i, 92), ShellText(3 + i));
  // The -1 keeps a slot number out of the panel's name; CutSheet and RegionsFit read it as slot 0.
  r[n++] = Make(SheetArray::ammoPanel, -1, Of<AmmoPanel>(0, 66),
                {"panel behind the shells and the seconds left", "no panel behind the shells and the seconds left"});
  r[n++] = Make(SheetArray::scorePanel, -1, Of<ScorePanel>(117, 66),
                {"panel behind the score and the multiplier", "no panel behind the score and the multiplier"});
  for (int i = 0; i <= 9; ++i)
    r[n++] = Make(SheetArray::digitBank, i, Of<DigitBank>(166 + kDigitAdvance * i, 66), kDigitText);
  // 9 + 9 + 8 + 6 + 2 + 10 = 44 entries. kRegionCount must change together with these loops: an
  // entry beyond it would be written outside the array, which stops the build.
  return r;
}

constexpr std::array<SheetRegion, kRegionCount> kRegions = BuildRegions();

constexpr std::size_t SlotsOf(SheetArray array) {
  switch (array) {
    case SheetArray::tileBank:
      return TileBank::kSlots;
    case SheetArray::targetBank:
      return TargetBank::kSlots;
    case SheetArray::sparkBank:
      return SparkBank::kSlots;
    case SheetArray::shellBank:
      return ShellBank::kSlots;
    case SheetArray::ammoPanel:
      return AmmoPanel::kSlots;
    case SheetArray::scorePanel:
      return ScorePanel::kSlots;
    case SheetArray::digitBank:
      break;
  }
  return DigitBank::kSlots;
}

constexpr bool Overlap(const SheetRect& a, const SheetRect& b) {
  // The strict comparisons let neighbours touch: a region ending at x 33, its first column
  // outside, is clear of one that starts at 33.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every region lies on the sheet, clear of the others and of the text
// colour's swatch, in a slot its bank has: a picture size changed in its
// bank that no longer fits the layout stops the build here.
constexpr bool RegionsFit() {
  for (std::size_t i = 0; i < kRegions.size(); ++i) {
    const SheetRegion& a = kRegions[i];
    if (a.rect.x < 0 || a.rect.y < 0 || a.rect.x + a.rect.w > kSheetWidth || a.rect.y + a.rect.h > kSheetHeight)
      return false;
    // The swatch at (166, 75) lies just under digit 0, which starts at (166, 66), so a digit may
    // be 9 high but not 10.
    if (a.rect.Contains(kSwatchX, kSwatchY)) return false;
    if (static_cast<std::size_t>(a.slot < 0 ? 0 : a.slot) >= SlotsOf(a.array)) return false;
    // Looking only at earlier regions tests each pair once and keeps a region from being compared
    // with itself, which would count as an overlap.
    for (std::size_t j = 0; j < i; ++j)
      if (Overlap(a.rect, kRegions[j].rect)) return false;
  }
  return true;
}
static_assert(RegionsFit(), "a picture of the sheet runs into another, off the sheet, or past its bank");
static_assert(DigitBank::kWidth <= kDigitAdvance, "the digits of a number would overlap on the screen");

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const SheetRegion, kRegionCount> SheetRegions() { return kRegions; }

std::string_view ArrayName(SheetArray array) {
  switch (array) {
    case SheetArray::tileBank:
      return "tileBank";
    case SheetArray::targetBank:
      return "targetBank";
    case SheetArray::sparkBank:
      return "sparkBank";
    case SheetArray::shellBank:
      return "shellBank";
    case SheetArray::ammoPanel:
      return "ammoPanel";
    case SheetArray::scorePanel:
      return "scorePanel";
    case SheetArray::digitBank:
      return "digitBank";
  }
  // Reached only by a value outside the enumeration. With no default in the switch, a compiler can
  // warn when a new array lacks its case.
  return "?";
}

std::string RegionName(const SheetRegion& region) {
  std::string name(ArrayName(region.array));
  if (region.slot >= 0) name += " slot " + std::to_string(region.slot);
  return name;
}

// T and S stand for tiles and sparks, so targets go under G and shells under H to keep the labels
// distinct.
std::string RegionLabel(const SheetRegion& region) {
  switch (region.array) {
    case SheetArray::ammoPanel:
      return "AMMO";
    case SheetArray::scorePanel:
      return "SCORE";
    case SheetArray::tileBank:
      return "T" + std::to_string(region.slot);
    case SheetArray::targetBank:
      return "G" + std::to_string(region.slot);
    case SheetArray::sparkBank:
      return "S" + std::to_string(region.slot);
    case SheetArray::shellBank:
      return "H" + std::to_string(region.slot);
    case SheetArray::digitBank:
      return "D" + std::to_string(region.slot);
  }
  return "?";
}

}  // namespace poprange
