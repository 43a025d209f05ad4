// --convert-sheet: any picture the kit can read, put on the template's
// palette order, so that the game's rules by entry (0 transparent, 15 the
// "Loading....." line) hold again after a tool re-ordered or re-quantised it.
#include <algorithm>
#include <cctype>
#include <map>

#include "files/case_folding.hpp"
#include "files/path_text.hpp"
#include "files/png.hpp"
#include "graphics/colour_picture.hpp"
#include "themekit/theme_kit.hpp"

namespace poprange {

namespace {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

int Distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

// Each pixel of the sheet's 320 x 200 as a key: a palette index, or a colour
// (with one more key for see-through pixels), and each key's colour.
constexpr int kSeeThrough = -1;
struct Keyed {
  std::vector<int> keys;
  std::map<int, Rgb> colours;
  std::map<int, int> counts;
};

int ColourKey(Rgb c) { return c.r << 16 | c.g << 8 | c.b; }

Keyed KeyPixels(const ColourPicture& picture) {
  Keyed k;
  k.keys.assign(static_cast<std::size_t>(kSheetWidth) * kSheetHeight, 0);
  for (int y = 0; y < kSheetHeight; ++y)
    for (int x = 0; x < kSheetWidth; ++x) {
      int key = 0;
      Rgb c;
      if (x >= picture.width || y >= picture.height) {
        // What the game takes beyond a small picture: colour 0.
        key = picture.paletted ? 0 : kSeeThrough;
        if (picture.paletted) c = {picture.sheet.palette[0].r, picture.sheet.palette[0].g, picture.sheet.palette[0].b};
      } else if (picture.paletted) {
        key = picture.sheet.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + x];
        const SheetColour& s = picture.sheet.palette[static_cast<std::size_t>(key)];
        c = {s.r, s.g, s.b};
      } else {
        const uint8_t* p =
            &picture.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + x) * 4];
        c = {p[0], p[1], p[2]};
        key = p[3] < 128 ? kSeeThrough : ColourKey(c);
      }
      k.keys[static_cast<std::size_t>(y * kSheetWidth + x)] = key;
      k.colours[key] = c;
      ++k.counts[key];
    }
  return k;
}

// The key the painter meant as transparent: see-through pixels where there
// are any; else the key that fills the outer ring of the pictures drawn over
// the ground; else palette index 0, or the template's black.
int TransparentKey(const Keyed& k, const ColourPicture& picture, bool& ringDecided) {
  ringDecided = false;
  if (k.counts.count(kSeeThrough)) return kSeeThrough;
  std::map<int, int> ring;
  int total = 0;
  for (const SheetRegion& r : SheetRegions()) {
    const bool over = r.array == SheetArray::targetBank || (r.array == SheetArray::tileBank && r.slot >= 3);
    if (!over) continue;
    for (int y = 0; y < r.rect.h; ++y)
      for (int x = 0; x < r.rect.w; ++x)
        if (x == 0 || y == 0 || x == r.rect.w - 1 || y == r.rect.h - 1) {
          ++ring[k.keys[static_cast<std::size_t>((r.rect.y + y) * kSheetWidth + r.rect.x + x)]];
          ++total;
        }
  }
  const auto most = std::max_element(ring.begin(), ring.end(), [](auto& a, auto& b) { return a.second < b.second; });
  ringDecided = most != ring.end() && most->second * 2 >= total;
  if (ringDecided) return most->first;
  return picture.paletted ? 0 : ColourKey({0, 0, 0});
}

}  // namespace

std::optional<SheetFormat> SheetFormatFor(const std::filesystem::path& path) {
  const std::string ending = PathText(path.extension());
  if (SameIgnoringCase(ending, ".bmp")) return SheetFormat::bmp;
  if (SameIgnoringCase(ending, ".png")) return SheetFormat::png;
  return std::nullopt;
}

bool WriteSheet(const std::filesystem::path& path, SheetFormat format, std::span<const uint8_t> pixels,
                std::span<const uint8_t, kBmpPaletteBytes> palette) {
  if (format == SheetFormat::png) return WritePalettePng(path, kSheetWidth, kSheetHeight, pixels, palette);
  return WriteBmp(path, kSheetWidth, kSheetHeight, pixels, palette);
}

namespace {

using SheetPalette = std::array<uint8_t, kBmpPaletteBytes>;

Rgb EntryColour(const SheetPalette& palette, std::size_t e) {
  return {palette[3 * e], palette[3 * e + 1], palette[3 * e + 2]};
}

void SetEntryColour(SheetPalette& palette, std::size_t e, Rgb c) {
  palette[3 * e] = c.r;
  palette[3 * e + 1] = c.g;
  palette[3 * e + 2] = c.b;
}

// The keys but the transparent one as (count, key), the most used first, so
// a colour that must give way is a rare one.
std::vector<std::pair<int, int>> ByUse(const Keyed& k, int clear) {
  std::vector<std::pair<int, int>> byUse;
  for (const auto& [key, n] : k.counts)
    if (key != clear) byUse.push_back({n, key});
  std::sort(byUse.begin(), byUse.end(),
            [](auto& a, auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  return byUse;
}

// The rest, most used first, take the free entry nearest in colour and keep
// their own; once none is free, the nearest colour already there. How many
// had to take another's colour.
int PlaceTheRest(const Keyed& k, const std::vector<std::pair<int, int>>& byUse, std::array<bool, 256>& taken,
                 std::map<int, uint8_t>& entry, SheetPalette& palette) {
  int nearest = 0;
  std::size_t free = static_cast<std::size_t>(std::count(taken.begin(), taken.end(), false));
  for (const auto& [n, key] : byUse) {
    if (entry.count(key)) continue;
    const Rgb c = k.colours.at(key);
    std::size_t best = 0;
    for (std::size_t e = 1; e < 256; ++e)
      if ((free == 0 || !taken[e]) &&
          (best == 0 || Distance(EntryColour(palette, e), c) < Distance(EntryColour(palette, best), c)))
        best = e;
    entry[key] = static_cast<uint8_t>(best);
    if (free == 0) {
      ++nearest;
      continue;
    }
    --free;
    taken[best] = true;
    SetEntryColour(palette, best, c);
  }
  return nearest;
}

// What became of the transparent colour, for the notes.
void NoteTransparent(ConvertedSheet& out, const Keyed& k, const ColourPicture& picture, int clear, Rgb ground,
                     bool ringDecided) {
  if (clear == kSeeThrough) {
    out.notes.push_back("its see-through pixels are colour 0, transparent");
  } else if (!k.counts.count(clear)) {
    out.notes.push_back("no pixel of it is black or surrounds its pictures, so no pixel is transparent");
  } else if (clear != 0 || !picture.paletted) {
    out.notes.push_back("colour 0, transparent, is its " +
                        std::string(picture.paletted ? "entry " + std::to_string(clear) + ", " : "") + "(" +
                        std::to_string(ground.r) + ", " + std::to_string(ground.g) + ", " + std::to_string(ground.b) +
                        ")" + (ringDecided ? ", the colour around its pictures" : ""));
  }
}

}  // namespace

ConvertedSheet ConvertSheetBytes(std::span<const uint8_t> file) {
  ConvertedSheet out;
  const ColourPicture picture = ReadColourPicture(file);
  if (!picture.usable) {
    out.reason = picture.reason;
    return out;
  }
  out.usable = true;
  if (picture.width != kSheetWidth || picture.height != kSheetHeight)
    out.notes.push_back("the picture is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                        ": its top-left 320 x 200 was taken, as the game takes it, and what it lacks is colour 0");
  const Keyed k = KeyPixels(picture);
  bool ringDecided = false;
  const int clear = TransparentKey(k, picture, ringDecided);

  out.palette = TemplatePalette();
  std::array<Rgb, 256> templ{};
  for (std::size_t e = 0; e < 256; ++e) templ[e] = EntryColour(out.palette, e);
  std::array<bool, 256> taken{};
  taken[0] = true;
  std::map<int, uint8_t> entry;
  entry[clear] = 0;
  // The text's ground is entry 0's colour: keep the painter's.
  const Rgb ground = k.colours.count(clear) ? k.colours.at(clear) : templ[0];
  if (clear != kSeeThrough) SetEntryColour(out.palette, 0, ground);
  const std::vector<std::pair<int, int>> byUse = ByUse(k, clear);

  // The template's own colours go back on their entries.
  for (const auto& [n, key] : byUse)
    for (std::size_t e = 1; e < 256; ++e)
      if (!taken[e] && templ[e] == k.colours.at(key)) {
        entry[key] = static_cast<uint8_t>(e);
        taken[e] = true;
        break;
      }
  // A palette sheet whose entry 0 was transparent kept its order, and its
  // other colours keep their entries where they can. Otherwise its order is
  // a tool's, and the text colour goes where the "Loading....." line looks
  // for it, as on the template.
  const int swatch = k.keys[static_cast<std::size_t>(kSwatchY * kSheetWidth + kSwatchX)];
  const bool ownOrder = picture.paletted && clear == 0;
  if (!ownOrder && !entry.count(swatch) && !taken[15]) {
    entry[swatch] = 15;
    taken[15] = true;
    SetEntryColour(out.palette, 15, k.colours.at(swatch));
  }
  if (ownOrder)
    for (const auto& [n, key] : byUse)
      if (!entry.count(key) && key > 0 && !taken[static_cast<std::size_t>(key)]) {
        entry[key] = static_cast<uint8_t>(key);
        taken[static_cast<std::size_t>(key)] = true;
      }
  if (const int nearest = PlaceTheRest(k, byUse, taken, entry, out.palette); nearest > 0)
    out.notes.push_back("the picture has " + std::to_string(k.counts.size()) +
                        " colours, more than a palette holds: the " + std::to_string(nearest) +
                        " least used were given the nearest of the others");
  out.pixels.resize(k.keys.size());
  for (std::size_t i = 0; i < k.keys.size(); ++i) out.pixels[i] = entry.at(k.keys[i]);
  NoteTransparent(out, k, picture, clear, ground, ringDecided);
  return out;
}

}  // namespace poprange
