#include "startup/sheet_regions.hpp"

#include <array>
#include <cstddef>

namespace poprange {

namespace {

struct SlotText {
  std::string_view purpose, missed;
};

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
  return {"cut but never shown", ""};
}

constexpr SlotText ShellText(int slot) {
  if (slot == 0) return {"loaded shell", "the magazine looks empty while it is full"};
  if (slot == 5) return {"spent shell, until the reload", "spent shells are invisible until the reload"};
  return {"fired shell, one stage a frame", "a fired shell vanishes for a frame"};
}

// Slot d shows the digit d.
constexpr SlotText kDigitText = {"the digit of its slot number",
                                 "that digit is missing from the score, the multiplier and the seconds left"};

constexpr SheetRegion Make(SheetArray array, int slot, SheetRect rect, SlotText text) {
  return {array, slot, rect, text.purpose, text.missed};
}

// The cut table, row by row.
constexpr std::array<SheetRegion, kRegionCount> BuildRegions() {
  std::array<SheetRegion, kRegionCount> r{};
  std::size_t n = 0;
  for (int i = 0; i <= 8; ++i) r[n++] = Make(SheetArray::tileBank, i, {33 * i, 0, 32, 32}, TileText(i));
  for (int i = 0; i <= 8; ++i) r[n++] = Make(SheetArray::targetBank, i, {33 * i, 33, 32, 32}, TargetText(i));
  for (int i = 0; i <= 3; ++i) r[n++] = Make(SheetArray::sparkBank, i, {297 + 6 * i, 0, 5, 5}, SparkText(i));
  for (int i = 0; i <= 3; ++i) r[n++] = Make(SheetArray::sparkBank, 4 + i, {297 + 6 * i, 6, 5, 5}, SparkText(4 + i));
  for (int i = 0; i <= 2; ++i) r[n++] = Make(SheetArray::shellBank, i, {99 + 6 * i, 66, 5, 25}, ShellText(i));
  for (int i = 0; i <= 2; ++i) r[n++] = Make(SheetArray::shellBank, 3 + i, {99 + 6 * i, 92, 5, 25}, ShellText(3 + i));
  r[n++] = Make(SheetArray::ammoPanel, -1, {0, 66, 98, 48},
                {"panel behind the shells and the seconds left", "no panel behind the shells and the seconds left"});
  r[n++] = Make(SheetArray::scorePanel, -1, {117, 66, 48, 48},
                {"panel behind the score and the multiplier", "no panel behind the score and the multiplier"});
  for (int i = 0; i <= 9; ++i) r[n++] = Make(SheetArray::digitBank, i, {166 + 9 * i, 66, 8, 8}, kDigitText);
  return r;
}

constexpr std::array<SheetRegion, kRegionCount> kRegions = BuildRegions();

}  // namespace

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
  return "?";
}

std::string RegionName(const SheetRegion& region) {
  std::string name(ArrayName(region.array));
  if (region.slot >= 0) name += " slot " + std::to_string(region.slot);
  return name;
}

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
