#include "app/verify.hpp"

#include <cstdio>
#include <memory>

#include "app/run.hpp"
#include "files/console.hpp"
#include "files/files.hpp"
#include "game/loop.hpp"
#include "machine/host.hpp"
#include "platform/headless/headless_platform.hpp"
#include "replay/json_text.hpp"
#include "replay/kept_recordings.hpp"
#include "replay/record.hpp"
#include "replay/recording_bounds.hpp"
#include "replay/recording_header.hpp"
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

template <typename T, typename Show>
std::string Or(const std::optional<T>& value, Show show, const std::string& otherwise) {
  return value ? show(*value) : otherwise;
}

std::string Number(uint64_t n) { return std::to_string(n); }
std::string Signed(int n) { return std::to_string(n); }
std::string Digest(const SheetDigest& d) { return DigestHex(d); }

}  // namespace

std::string VerdictLine(const std::string& file, const Verdict& v) {
  const RecordingHeader& h = v.header;
  const auto same = [](const std::string& s) { return s; };
  std::string line = file + ": ";
  if (v.consistent) {
    line += "plays consistently";
  } else {
    line += "refused" +
            Or(
                v.frame, [](uint64_t f) { return " at frame " + std::to_string(f); }, "") +
            ": " + v.reason;
  }
  line += "; theme " + Or(h.theme, same, "unknown") + "; sheet " + Or(h.sheet, Digest, "unknown") + "; seed " +
          Or(v.seed, Number, "unknown") + "; played " + Or(h.played, same, "unknown") + "; frames " +
          Or(v.frames, Number, "none") + "; score " + Or(v.score, Signed, "none") + "; place " +
          Or(
              v.place, [](int p) { return p == 0 ? std::string("none") : std::to_string(p); }, "unknown");
  // The file's name and what the recording says are anybody's bytes.
  return Printable(line) + "\n";
}

std::string VerdictJson(const std::string& file, const Verdict& v) {
  const RecordingHeader& h = v.header;
  const std::string null = "null";
  return "{\"file\":" + JsonText(file) + ",\"consistent\":" + (v.consistent ? "true" : "false") +
         ",\"frame\":" + Or(v.frame, Number, null) + ",\"reason\":" + (v.consistent ? null : JsonText(v.reason)) +
         ",\"version\":" + Or(h.version, JsonText, null) + ",\"theme\":" + Or(h.theme, JsonText, null) + ",\"sheet\":" +
         Or(
             h.sheet, [](const SheetDigest& d) { return JsonText(DigestHex(d)); }, null) +
         ",\"seed\":" + Or(v.seed, Number, null) + ",\"played\":" + Or(h.played, JsonText, null) +
         ",\"frames\":" + Or(v.frames, Number, null) + ",\"score\":" + Or(v.score, Signed, null) + ",\"earnedPlace\":" +
         Or(
             v.place, [](int p) { return std::string(p > 0 ? "true" : "false"); }, null) +
         ",\"place\":" + Or(v.place, Signed, null) + "}\n";
}

namespace {

// The recording's game followed frame by frame; nothing follows its end.
class VerifyParts final : public RunParts {
 public:
  // The replay is recorded as it goes, and each frame held against the
  // check the recording has for it.
  VerifyParts(Context& ctx, const Script& script)
      : log(ctx), frames(script.end ? FramesToReplay(script) : LastFrameNamed(script) + 1) {
    log.Follow(script.checks);
  }
  void BeforePlay(Context&) override { started = true; }
  Task<FrameEnd> Play(Context& ctx) override {
    how = co_await PlayGame(ctx, frames);
    co_return how;
  }

  GameLog log;
  uint64_t frames = 0;
  bool started = false;
  FrameEnd how = FrameEnd::Continue;
};

}  // namespace

Verdict VerifyRecording(const RunPlan& plan) {
  const Script& script = plan.script;
  Verdict v;
  v.header = script.header;
  v.seed = script.seed;
  const std::string& theme = plan.sheet.theme;
  if (theme.empty()) {
    Refuse(v, std::nullopt, "the recording does not say its theme; name it after the file");
    return v;
  }
  v.header.theme = theme;
  if (!script.header.sheet) {
    Refuse(v, std::nullopt, "the recording does not say which sheet it was played on");
    return v;
  }
  if (!plan.sheet.found) {
    Refuse(v, std::nullopt,
           "the theme " + theme + " has no sheet to replay it on in " + PathText(SheetsFolder(plan.data.dir)));
    return v;
  }
  if (const std::string other = SheetAgainstRecording(plan); !other.empty()) {
    Refuse(v, std::nullopt, "the recording " + other);
    return v;
  }

  if (const std::optional<RecordingFault> fault = ImpossibleInRecording(script)) {
    Refuse(v, fault->frame, fault->reason);
    return v;
  }

  HeadlessPlatform platform(script);
  auto ctx = std::make_unique<Context>(platform);
  VerifyParts parts(*ctx, script);
  std::string error;
  if (!parts.log.Open({}, error)) {
    Refuse(v, std::nullopt, error);
    return v;
  }
  RunToEnd(ctx->machine, RunPlanned(plan, *ctx, parts));
  if (!parts.started) {
    Refuse(v, std::nullopt, "the sheet " + plan.sheet.path->string() + " cannot be played");
    return v;
  }
  if (const std::optional<CheckFault>& fault = parts.log.Fault()) {
    Refuse(v, fault->frame, fault->why);
    return v;
  }
  JudgeTheEnd(script, platform.FramesShown() - 1, parts.how, v);
  // Only a game that is the one recorded has a score to speak of.
  if (!v.consistent) return v;
  v.frames = platform.FramesShown();
  v.score = ctx->state.score;
  if (script.header.table.size() == kTableRows) {
    std::array<int16_t, kTableRows> scores{};
    for (std::size_t i = 0; i < kTableRows; ++i) scores[i] = script.header.table[i].score;
    v.place = PlaceTaken(scores, ctx->state.score);
  }
  return v;
}

int RunVerify(const Options& options, const PlannedRun& planned) {
  Verdict verdict;
  if (planned.problem.empty()) {
    verdict = VerifyRecording(planned.plan);
  } else {
    // A file cut short or broken does not play either.
    verdict.reason = planned.problem;
  }
  const std::string answer =
      options.json ? VerdictJson(PathText(options.verify), verdict) : VerdictLine(PathText(options.verify), verdict);
  std::fputs(answer.c_str(), stdout);
  return verdict.consistent ? kExitOk : kExitFailed;
}

}  // namespace poprange
