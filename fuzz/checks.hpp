// What must hold for any bytes handed to the game's readers. The fuzzers
// abort when a check fails; the ordinary tests run the same checks over the
// seed corpora and over every input the fuzzers have ever found.
// Each check returns what went wrong, or nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/loop.hpp"
#include "graphics/bmp_writer.hpp"
#include "graphics/sheet_decoder.hpp"
#include "graphics/sheet_loader.hpp"
#include "machine/host.hpp"
#include "platform/headless/headless_platform.hpp"
#include "replay/line_packing.hpp"
#include "replay/recording_bounds.hpp"
#include "replay/recording_file.hpp"
#include "scores/score_file.hpp"
#include "script/script.hpp"
#include "startup/startup.hpp"

namespace poprange::fuzzcheck {

// The decoder's account of a file holds together: a picture of its size
// whose indices fit its depth, or a reason and no picture.
inline std::string CheckDecoded(const DecodedSheet& sheet) {
  if (!sheet.usable) {
    if (sheet.reason.empty()) return "decoded: refused without a reason";
    if (!sheet.pixels.empty()) return "decoded: refused, but with pixels";
    return {};
  }
  const int bits = sheet.bitsPerPixel;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return "decoded at " + std::to_string(bits) + " bits";
  if (sheet.width <= 0 || sheet.height <= 0) return "decoded with a size of 0";
  if (sheet.pixels.size() != static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height))
    return "decoded pixels of the wrong number";
  if (sheet.coloursUsed < 0 || sheet.coloursUsed > 256) return "decoded with " + std::to_string(sheet.coloursUsed);
  // One pass that vectorizes: huge pictures are common among fuzzed inputs.
  uint8_t all = 0;
  for (const uint8_t v : sheet.pixels) all = static_cast<uint8_t>(all | v);
  if (all >> bits != 0) return "an index wider than its depth";
  return {};
}

// A sheet is refused with a reason, leaving the palette and the picture as
// they were, or loaded with every colour a 6-bit one and the picture's
// header words untouched; the loader and the decoder agree.
inline std::string CheckSheet(std::span<const uint8_t> file) {
  const DecodedSheet decoded = DecodeSheet(file);
  if (std::string problem = CheckDecoded(decoded); !problem.empty()) return problem;
  static Display display;
  static ScreenImage target, before;
  // A pattern no loaded picture matches everywhere, so a stray write shows.
  for (std::size_t i = 0; i < ScreenImage::kWords; ++i) target.words[i] = static_cast<uint16_t>(0xA55A ^ i);
  before = target;
  const Palette palette = display.palette;
  auto samePalette = [&] {
    for (std::size_t k = 0; k < palette.size(); ++k) {
      const Rgb6 a = palette[k], b = display.palette[k];
      if (a.r != b.r || a.g != b.g || a.b != b.b) return false;
    }
    return true;
  };

  const SheetReport report = LoadSheetBytes(display, target, file, 0.0f, 0.0f);
  if (report.usable != decoded.usable || report.reason != decoded.reason) return "the loader and decoder disagree";
  if (!report.usable) {
    if (report.reason.empty()) return "refused without a reason";
    if (target.words != before.words) return "refused, but the picture changed";
    if (!samePalette()) return "refused, but the palette changed";
    return {};
  }
  if (target.words[0] != before.words[0] || target.words[1] != before.words[1]) return "header words written";
  for (const Rgb6& c : display.palette)
    if (c.r > 63 || c.g > 63 || c.b > 63) return "a colour beyond 6 bits";
  return {};
}

// A table is refused with a line inside the file, or read as a table that
// the game writes back as bytes which read as the very same table.
inline std::string CheckScoreTable(std::string_view bytes) {
  const TableParse parse = ParseScoreTable(bytes);
  if (parse.error) {
    if (parse.error->problem.empty()) return "refused without a reason";
    // n bytes hold at most n + 1 lines.
    if (parse.error->line < 0 || static_cast<std::size_t>(parse.error->line) > bytes.size() + 1)
      return "refused at line " + std::to_string(parse.error->line);
    return {};
  }
  const std::string written = FormatScoreTable(parse.table);
  const TableParse again = ParseScoreTable(written);
  if (again.error) return "the written table does not read: " + again.error->problem;
  if (again.table.highNames != parse.table.highNames || again.table.highScores != parse.table.highScores)
    return "the written table reads as another table";
  if (FormatScoreTable(again.table) != written) return "writing it again gives other bytes";
  return {};
}

// A script is refused at a line of the text, or read as a script whose
// written form reads back as one that plays the same: settings, mouse,
// clock readings, the keys of each frame and the keys of each wait, and
// states the same header, checks and end.
inline std::string CheckScript(std::string_view text) {
  const ScriptParse parse = ParseScript(text);
  if (parse.error) {
    if (parse.error->message.empty()) return "refused without a reason";
    if (parse.error->line < 1 || static_cast<std::size_t>(parse.error->line) > text.size() + 1)
      return "refused at line " + std::to_string(parse.error->line);
    return {};
  }
  const std::string written = FormatScript(parse.script);
  const ScriptParse again = ParseScript(written);
  if (again.error) return "the written script does not read: " + again.error->message;
  const Script& a = parse.script;
  const Script& b = again.script;
  if (a.seed != b.seed || a.clock != b.clock || a.start != b.start || a.step != b.step) return "settings differ";
  if (a.mouse.size() != b.mouse.size()) return "mouse lines differ";
  for (std::size_t i = 0; i < a.mouse.size(); ++i) {
    const ScriptMouse &x = a.mouse[i], &y = b.mouse[i];
    if (x.frame != y.frame || x.x != y.x || x.y != y.y || x.left != y.left || x.right != y.right)
      return "mouse lines differ";
  }
  if (a.clocks.size() != b.clocks.size()) return "clock lines differ";
  for (std::size_t i = 0; i < a.clocks.size(); ++i) {
    const std::span<const double> x = a.Readings(a.clocks[i]), y = b.Readings(b.clocks[i]);
    if (a.clocks[i].frame != b.clocks[i].frame || !std::ranges::equal(x, y)) return "clock lines differ";
  }
  // Keys of one frame reach the keyboard buffer together: only their order
  // counts, not how the lines grouped them. Each wait takes one line's keys.
  auto byFrame = [](const Script& s) {
    std::map<uint64_t, std::vector<int>> keys;
    for (const ScriptKeys& k : s.frameKeys) keys[k.frame].insert(keys[k.frame].end(), k.keys.begin(), k.keys.end());
    return keys;
  };
  if (byFrame(a) != byFrame(b)) return "frame keys differ";
  if (a.thenKeys != b.thenKeys) return "the keys of the waits differ";
  const RecordingHeader &ha = a.header, &hb = b.header;
  if (ha.version != hb.version || ha.theme != hb.theme || ha.played != hb.played || ha.sheet != hb.sheet ||
      ha.table != hb.table)
    return "header lines differ";
  if (a.checks.size() != b.checks.size()) return "check lines differ";
  for (std::size_t i = 0; i < a.checks.size(); ++i)
    if (a.checks[i].frame != b.checks[i].frame || a.checks[i].score != b.checks[i].score ||
        a.checks[i].crc != b.checks[i].crc)
      return "check lines differ";
  if (a.end.has_value() != b.end.has_value() ||
      (a.end && (a.end->frame != b.end->frame || a.end->timeUp != b.end->timeUp)))
    return "end lines differ";
  return {};
}

// A recording's bytes are refused with a reason, or give a script text that
// packs and unpacks to itself, and that compressed and read again gives the
// same text back.
inline std::string CheckRecording(std::string_view bytes) {
  const RecordingText read = DecodeRecording(bytes, "fuzz.rec");
  if (!read.error.empty()) return read.script.empty() ? std::string() : "refused, but with a script";
  const UnpackedLines unpacked = UnpackScriptLines(PackScriptLines(read.script), kMaxRecordingBytes);
  if (unpacked.problem != UnpackedLines::Problem::None) return "its own packing does not unpack";
  if (unpacked.text != read.script) return "packing and unpacking changes the text";
  const RecordingText again = DecodeRecording(CompressRecording(read.script), "again.rec");
  if (!again.error.empty()) return "compressed, it does not read: " + again.error;
  if (again.script != read.script) return "compressed and read again, it is another script";
  const ScriptParse parse = ParseScript(read.script);
  if (!parse.error) {
    // However impossible, a recording states how far a replay may go.
    const uint64_t frames = FramesToReplay(parse.script);
    if (frames == 0 || frames > kMostFrames) return "a replay of " + std::to_string(frames) + " frames";
    (void)ImpossibleInRecording(parse.script);
  }
  return {};
}

// A 320 x 200 sheet that every region can be cut from.
inline const std::vector<uint8_t>& PlaySheet() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> px(320 * 200);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i / 7 + i / 320) % 251 + 1);
    for (std::size_t i = 0; i < px.size(); i += 5) px[i] = 0;
    std::array<uint8_t, kBmpPaletteBytes> rgb{};
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 3);
    return EncodeBmp(320, 200, px, rgb);
  }();
  return bytes;
}

// Any script plays, up to a few hundred frames, without a fault: the game
// shows no more frames than it was allowed, and its tables stay in range.
inline std::string CheckPlay(std::string_view text, uint64_t frames = 300) {
  const ScriptParse parse = ParseScript(text);
  if (parse.error) return {};
  // A loading screen given billions of readings only spins, as a replay
  // would refuse to.
  uint64_t loading = 0;
  for (const ScriptReading& r : parse.script.clock) loading += r.times;
  if (loading > 1'000'000) return {};
  HeadlessPlatform platform(parse.script);
  auto ctx = std::make_unique<Context>(platform);
  ThemeSheet sheet;
  sheet.theme = "FUZZ";
  sheet.path = "FUZZ.bmp";
  sheet.found = true;
  sheet.bytes = PlaySheet();
  if (RunToEnd(ctx->machine, StartProgram(*ctx, StartSettings{parse.script.seed, sheet, {}, {}})))
    return "the sheet did not start";
  RunToEnd(ctx->machine, PlayGame(*ctx, frames));
  if (platform.FramesShown() > frames) return "played " + std::to_string(platform.FramesShown()) + " frames";
  const GameState& s = ctx->state;
  if (s.targetCount < 0 || s.targetCount > s.maxTargets) return "targets out of range";
  if (s.sparkCount < 0 || s.sparkCount > s.maxSparks) return "sparks out of range";
  return {};
}

}  // namespace poprange::fuzzcheck
