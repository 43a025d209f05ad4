#include "verify/verify.hpp"

#include <algorithm>
#include <memory>

#include "game/loop.hpp"
#include "machine/host.hpp"
#include "platform/headless/headless_platform.hpp"
#include "replay/game_check.hpp"
#include "replay/kept_recordings.hpp"
#include "replay/recording_bounds.hpp"
#include "replay/recording_file.hpp"
#include "replay/recording_header.hpp"
#include "replay/sha256.hpp"
#include "startup/startup.hpp"

namespace poprange {

namespace {

void Refuse(Verdict& v, std::optional<uint64_t> frame, std::string reason) {
  v.consistent = false;
  v.frame = frame;
  v.reason = std::move(reason);
}

// What the game did against what the recording says it did at its end.
// The game was played no further than that end, or the last frame named.
void JudgeTheEnd(const Script& s, uint64_t last, FrameEnd how, Verdict& v) {
  if (!s.end) return Refuse(v, LastFrameNamed(s), "cut short: the recording stops here without an end line");
  if (how == FrameEnd::Continue)
    return Refuse(v, s.end->frame, "cut short: the recording ends here, but the game's time is not up");
  const std::string ended = how == FrameEnd::TimeUp ? "its time was up" : "it was ended with Escape";
  if (last < s.end->frame)
    return Refuse(
        v, last,
        "the game ended here (" + ended + "), but the recording goes on to frame " + std::to_string(s.end->frame));
  if ((how == FrameEnd::TimeUp) != s.end->timeUp)
    return Refuse(v, last, "the game ended here as the recording says, but " + ended);
  if (how != FrameEnd::TimeUp) return Refuse(v, last, "cut short: the game was ended with Escape before its time");
  if (LastFrameNamed(s) > last)
    return Refuse(v, LastFrameNamed(s), "inputs after the end: the game ended at frame " + std::to_string(last));
  v.consistent = true;
}

// Why the recording cannot be replayed on this sheet, before anything plays;
// empty when it can.
std::string BeforePlaying(const Script& script, const SheetToReplay& sheet) {
  if (sheet.theme.empty()) return "the recording does not say its theme; name it after the file";
  if (!script.header.sheet) return "the recording does not say which sheet it was played on";
  if (sheet.bytes.empty())
    return !sheet.absent.empty() ? sheet.absent : "the theme " + sheet.theme + " has no sheet to replay it on";
  const Sha256Digest digest =
      Sha256Of(std::string_view(reinterpret_cast<const char*>(sheet.bytes.data()), sheet.bytes.size()));
  if (const std::string other = SheetMismatch(script.header, digest, sheet.name); !other.empty())
    return "the recording " + other;
  return {};
}

// The recording's game, played and followed frame by frame: start-up on
// the sheet's bytes, then no further than the recording's end.
struct Replayed {
  bool started = false;
  FrameEnd how = FrameEnd::Continue;
  std::optional<CheckFault> fault;
  uint64_t frames = 0;
  int16_t score = 0;
  uint32_t seed = 0;
  std::string stopped;  // why the limit stopped it
  std::vector<int> keysWaiting;
};

// The headless port, asking the limit between frames; a limit that says
// stop ends the game as a closed window would.
class LimitedPlatform final : public HeadlessPlatform {
 public:
  LimitedPlatform(const Script& script, const ReplayLimit& limit) : HeadlessPlatform(script), limit_(limit) {}
  void TakeEvents(EventSink& sink) override {
    if (!stopped_.empty()) return;
    if (limit_.stop == nullptr || ++polls_ % std::max<uint64_t>(limit_.everyFrames, 1) != 0) return;
    stopped_ = limit_.stop(limit_.self);
    if (!stopped_.empty()) sink.Take(PortEvent{.kind = PortEvent::Kind::Quit});
  }
  // Why the limit stopped the replay; empty when it did not.
  const std::string& Stopped() const { return stopped_; }

 private:
  const ReplayLimit& limit_;
  uint64_t polls_ = 0;
  std::string stopped_;
};

Replayed Replay(const Script& script, const SheetToReplay& sheet, const ReplayLimit& limit) {
  Replayed r;
  ThemeSheet theme{.theme = sheet.theme,
                   .dataDir = {},
                   .path = std::filesystem::path(sheet.name),
                   .found = true,
                   .bytes = std::vector<uint8_t>(sheet.bytes.begin(), sheet.bytes.end()),
                   .unread = {}};
  LimitedPlatform platform(script, limit);
  auto ctx = std::make_unique<Context>(platform);
  // Each frame is held against the check the recording has for it.
  const FollowedGame followed(*ctx, script.checks);
  const StartSettings settings{script.seed, theme, {}, {}};
  Machine& machine = ctx->machine;
  if (RunToEnd(machine, OpenTheme(*ctx, settings)) || RunToEnd(machine, LoadTheme(*ctx))) {
    r.stopped = platform.Stopped();
    return r;
  }
  r.started = true;
  // Seeded from the clock, the game's seed is what the journal's reading made.
  r.seed = ctx->random.SeedValue();
  r.how = RunToEnd(machine, PlayGame(*ctx, script.end ? FramesToReplay(script) : LastFrameNamed(script) + 1));
  r.fault = followed.Fault();
  r.frames = platform.FramesShown();
  r.stopped = platform.Stopped();
  r.score = ctx->state.score;
  if (r.how == FrameEnd::TimeUp)
    while (const std::optional<int> key = machine.keys.Take()) r.keysWaiting.push_back(*key);
  return r;
}

}  // namespace

Verdict VerifyScript(const Script& script, const SheetToReplay& sheet, const ReplayLimit& limit) {
  Verdict v;
  v.header = script.header;
  v.seed = script.seed;
  if (!sheet.theme.empty()) v.header.theme = sheet.theme;
  if (std::string why = BeforePlaying(script, sheet); !why.empty()) {
    Refuse(v, std::nullopt, std::move(why));
    return v;
  }
  if (const std::optional<RecordingFault> fault = ImpossibleInRecording(script)) {
    Refuse(v, fault->frame, fault->reason);
    return v;
  }

  const Replayed r = Replay(script, sheet, limit);
  if (!r.stopped.empty()) {
    Refuse(v, r.frames > 0 ? std::optional<uint64_t>(r.frames - 1) : std::nullopt, r.stopped);
    return v;
  }
  if (!r.started) {
    Refuse(v, std::nullopt, "the sheet " + sheet.name + " cannot be played");
    return v;
  }
  v.seed = r.seed;
  if (r.fault) {
    Refuse(v, r.fault->frame, r.fault->why);
    return v;
  }
  JudgeTheEnd(script, r.frames - 1, r.how, v);
  // Only a game that is the one recorded has a score to speak of.
  if (!v.consistent) return v;
  v.frames = r.frames;
  v.score = r.score;
  v.keysWaiting = r.keysWaiting;
  if (script.header.table.size() == kTableRows) {
    std::array<int16_t, kTableRows> scores{};
    for (std::size_t i = 0; i < kTableRows; ++i) scores[i] = script.header.table[i].score;
    v.place = PlaceTaken(scores, r.score);
  }
  return v;
}

Verdict VerifyRecordingBytes(std::string_view recording, std::string_view name, SheetToReplay sheet) {
  Verdict v;
  if (recording.size() > kMaxRecordingBytes) {
    v.reason = "the recording " + std::string(name) + " is larger than " + RecordingLimitText();
    return v;
  }
  std::optional<Script> script = ParseRecording(recording, name, v.reason);
  if (!script) return v;
  if (sheet.theme.empty()) sheet.theme = ReadThemeName(script->header.theme.value_or(""));
  if (const std::string problem = ThemeNameProblem(sheet.theme); !problem.empty()) {
    v.reason = "the theme " + sheet.theme + " cannot be played: " + problem;
    return v;
  }
  return VerifyScript(*script, sheet);
}

}  // namespace poprange
