/*
 * Judges a planned recording and prints the verdict as text or JSON. RunVerify has VerifyRecording
 * hand the script and the sheet to VerifyScript, or makes a verdict out of the planning problem,
 * so both cases are printed the same way. The two printers share Or, which writes a stand-by text
 * for each value the verdict or the recording's header lacks.
 */
#include "app/verify.hpp"

#include <cstdio>
#include <memory>

#include "app/run.hpp"
#include "files/console.hpp"
#include "files/path_text.hpp"
#include "replay/json_text.hpp"
#include "startup/startup.hpp"

namespace poprange {

namespace {

// show is called only when there is a value, so it may take it for granted.
template <typename T, typename Show>
std::string Or(const std::optional<T>& value, Show show, const std::string& otherwise) {
  return value ? show(*value) : otherwise;
}

// These give Or one plain function each to take: std::to_string is overloaded, so its bare name
// would not tell the template which one is meant.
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
  // A place of 0 means the game was judged and earned none; a place not set prints as unknown.
  line += "; theme " + Or(h.theme, same, "unknown") + "; sheet " + Or(h.sheet, Digest, "unknown") + "; seed " +
          Or(v.seed, Number, "unknown") + "; played " + Or(h.played, same, "unknown") + "; frames " +
          Or(v.frames, Number, "none") + "; score " + Or(v.score, Signed, "none") + "; place " +
          Or(
              v.place, [](int p) { return p == 0 ? std::string("none") : std::to_string(p); }, "unknown");
  // The file's name and what the recording says are anybody's bytes.
  return Printable(line) + "\n";
}

// Missing values become a bare null, without quotes. A place of 3 gives earnedPlace true and place
// 3, a place of 0 gives false and 0, and one not set gives null for both.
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

// VerifyScript is called even when there is no sheet to play on; absent then carries the reason in
// place of the bytes. A sheet that was found but has no digest was not read, and gets its own
// reason.
Verdict VerifyRecording(const RunPlan& plan) {
  SheetToReplay sheet{.theme = plan.sheet.theme, .bytes = {}, .name = {}, .absent = {}};
  if (plan.sheet.path) sheet.name = plan.sheet.path->string();
  if (!plan.sheet.found) {
    sheet.absent =
        "the theme " + plan.sheet.theme + " has no sheet to replay it on in " + PathText(SheetsFolder(plan.data.dir));
  } else if (!plan.digest) {
    sheet.absent = "the recording cannot be replayed: the sheet " + sheet.name + " " + plan.sheet.unread;
  } else {
    sheet.bytes = plan.sheet.bytes;
  }
  return VerifyScript(plan.script, sheet);
}

int RunVerify(const Options& options, const PlannedRun& planned) {
  Verdict verdict;
  if (planned.problem.empty()) {
    // The plan is used only when there is no problem; otherwise the verdict stays as it was made,
    // with just the reason filled in.
    verdict = VerifyRecording(planned.plan);
  } else {
    // A file cut short or broken does not play either.
    verdict.reason = planned.problem;
  }
  const std::string answer =
      options.json ? VerdictJson(PathText(options.verify), verdict) : VerdictLine(PathText(options.verify), verdict);
  std::fputs(answer.c_str(), stdout);
  // The status comes from the verdict alone: planned.status is not used, so an unreadable file
  // ends with kExitFailed like a refused one.
  return verdict.consistent ? kExitOk : kExitFailed;
}

}  // namespace poprange
