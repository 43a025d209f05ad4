/*
 * Decides whether a recording is a whole game that replays as it claims. The checks run from cheap
 * to dear: sizes, unpacking, parsing, the sheet, the end and the frame count, and last the replay
 * itself under a CPU budget. The first one that fails returns its kind and reason. A game that
 * passes them all comes back as a NewGame filled from the replay's verdict and the script, for the
 * caller to store.
 */
#include "board/judge.hpp"

#include <time.h>

#include <algorithm>
#include <cmath>

#include "board/typed_name.hpp"
#include "replay/recording_file.hpp"
#include "replay/sha256.hpp"
#include "script/script.hpp"
#include "verify/verify.hpp"

namespace poprange::board {

namespace {

// Used here to find the length behind it: the line has 21 bytes, so the length is in bytes 21 to
// 24.
constexpr std::string_view kMagic = "poprange recording 1\n";

Judgement Answer(Judged judged, std::string reason, std::optional<uint64_t> frame = std::nullopt) {
  Judgement j;
  j.judged = judged;
  j.reason = std::move(reason);
  j.frame = frame;
  return j;
}

// Time spent waiting or used by other threads does not count, so a busy machine does not use up a
// game's budget. Two readings must come from the same thread to be compared.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Sizes first, before a byte is unpacked: the compressed file states its
// script's length.
std::optional<Judgement> Oversized(std::string_view body) {
  const std::string kb64 = std::to_string(kMostCompressedBytes / 1024) + " KB";
  const std::string mb1 = std::to_string(kMostTextBytes / 1024 / 1024) + " MB";
  // Holds for both kinds; the smaller limit below is for compressed files alone.
  if (body.size() > kMostTextBytes)
    return Answer(Judged::TooLarge, "the recording is over " + mb1 + "; a whole game is about 140 KB as text");
  if (SniffRecording(body) != RecordingKind::Compressed) return std::nullopt;
  if (body.size() > kMostCompressedBytes)
    return Answer(Judged::TooLarge,
                  "the compressed recording is over " + kb64 + "; a whole game is about 4-6 KB compressed");
  if (body.size() >= kMagic.size() + 4) {
    uint32_t length = 0;
    // The length is stored lowest byte first, so it is read from the last byte back. Bytes 00 00
    // 10 00 give 0x100000 = 1048576, which is just within the limit. A file too short to hold a
    // length is left to DecodeRecording.
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(body[kMagic.size() + i]);
    if (length > kMostTextBytes)
      return Answer(Judged::TooLarge, "the recording unpacks to over " + mb1 + "; a whole game is about 140 KB");
  }
  return std::nullopt;
}

}  // namespace

// The replay's clock: the CPU time of its thread since it began.
struct CpuBudget {
  double began = 0;
  double most = 0;
  // An empty text lets the replay go on; any other stops it and is the reason. It is static and
  // takes its budget as a void pointer because it is passed as a plain function.
  static std::string Stop(void* self) {
    const auto& budget = *static_cast<const CpuBudget*>(self);
    if (ThreadCpuSeconds() - budget.began <= budget.most) return {};
    return "the replay took more than " + std::to_string(std::lround(budget.most * 1000)) +
           " ms of CPU, which no game played at any pace the game allows takes";
  }
};

Judgement JudgeRecording(std::string_view body, const SheetFinder& findSheet, double mostCpuSeconds) {
  if (std::optional<Judgement> big = Oversized(body)) return *big;
  const RecordingText text = DecodeRecording(body, "the recording", kMostTextBytes);
  if (!text.error.empty()) return Answer(Judged::NotRecording, text.error);
  // Measures the text itself, whatever length the file stated.
  if (text.script.size() > kMostTextBytes)
    return Answer(Judged::TooLarge, "the recording unpacks to over 1 MB; a whole game is about 140 KB");
  ScriptParse parsed = ParseScript(text.script);
  if (parsed.error)
    return Answer(Judged::NotRecording, "the recording is not one: line " + std::to_string(parsed.error->line) + ": " +
                                            parsed.error->message);
  const Script& script = parsed.script;
  if (!script.header.sheet)
    return Answer(Judged::UnknownSheet, "the recording does not say which sheet it was played on");
  const std::string digest = DigestHex(*script.header.sheet);
  const std::optional<ServedSheet> sheet = findSheet(digest);
  if (!sheet)
    return Answer(Judged::UnknownSheet, "this board serves no sheet with the SHA-256 " + digest + " (the theme " +
                                            script.header.theme.value_or("unknown") + " the recording names)");
  if (!script.end || !script.end->timeUp)
    return Answer(Judged::NoWholeGame, script.end ? "the game was ended with Escape before its time was up"
                                                  : "the recording stops without an end: no game played to its end");
  // Checked before the replay, whose cost grows with the frames: 92000 frames are still played,
  // 92001 are not.
  if (script.end->frame > kMostFramesPlayed)
    return Answer(Judged::Refused, "no game at any pace the game allows lasts this many frames", script.end->frame);

  SheetToReplay replayOn;
  replayOn.theme = sheet->theme;
  // A view into sheet, not a copy, so sheet has to live until VerifyScript returns.
  replayOn.bytes = std::span(reinterpret_cast<const uint8_t*>(sheet->bytes.data()), sheet->bytes.size());
  replayOn.name = "the board's sheet of " + sheet->theme;
  const double before = ThreadCpuSeconds();
  CpuBudget budget{before, mostCpuSeconds};
  const Verdict verdict = VerifyScript(script, replayOn, ReplayLimit{256, &CpuBudget::Stop, &budget});
  Judgement j;
  // Taken before the verdict is looked at, so that a refused replay reports its cost too.
  j.cpuSeconds = ThreadCpuSeconds() - before;
  if (!verdict.consistent) {
    j.judged = Judged::Refused;
    j.frame = verdict.frame;
    j.reason = verdict.reason;
    return j;
  }
  j.judged = Judged::Proved;
  // No place and place 0 both mean that the game did not enter the player's table.
  j.earnedPlace = verdict.place.value_or(0) > 0;
  j.seedToken = script.header.seedToken;
  NewGame& g = j.game;
  // The theme of the sheet served, not the one the recording's header names.
  g.theme = sheet->theme;
  g.sheet = digest;
  g.seed = verdict.seed.value_or(0);
  g.score = verdict.score.value_or(0);
  g.frames = static_cast<int64_t>(verdict.frames.value_or(0));
  g.fps = RecordedPace(script).value_or(kRankedFps);
  g.played = script.header.played;
  // Of the script as it reads, so that the same game sent as text and
  // compressed, or with other comments, is still one game.
  g.digest = DigestHex(Sha256Of(FormatScript(script)));
  // The bytes as they were sent, text or compressed, unlike the digest above, which is the same
  // for both.
  g.recording = std::string(body);
  if (j.earnedPlace) {
    // Looked for only when a place was earned; otherwise name and nameFrom keep the values NewGame
    // starts with.
    g.name = TypedName(script, verdict.keysWaiting);
    g.nameFrom = g.name ? "game" : "none";
  }
  return j;
}

}  // namespace poprange::board
