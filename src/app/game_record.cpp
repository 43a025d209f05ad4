/*
 * States a game's facts in its recording header, turns such a header back into a table, and gets
 * finished games' recordings and scores ready for the tables on disk. HeaderFor and TableOf mirror
 * each other row for row. SettleOwedScore finds the theme's table, lets TableHolds look for the
 * same game by score, name and script, and only when that finds nothing saves through an
 * OwedScore.
 */
#include "app/game_record.hpp"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>

#include "files/console.hpp"
#include "platform/local_time.hpp"
#include "poprange/version.hpp"
#include "replay/kept_recordings.hpp"
#include "replay/recording_file.hpp"
#include "scores/high_scores.hpp"
#include "scores/score_file.hpp"
#include "scores/table_place.hpp"

namespace poprange {

std::string LocalDateTime() {
  const std::tm local = LocalTime(std::time(nullptr));
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

RecordingHeader HeaderFor(const RunPlan& plan, const Context& ctx, const HighScoreTable& table) {
  RecordingHeader header;
  header.version = POPRANGE_VERSION;
  header.theme = ctx.themeName;
  // A headless run gives the same recording on every machine, at any hour:
  // it says when only what its script said.
  if (!plan.played.empty()) {
    header.played = plan.played;
  } else if (!plan.headless) {
    header.played = LocalDateTime();
  }
  header.sheet = plan.digest;
  header.seedToken = plan.seedToken;
  for (std::size_t i = 0; i < kTableRows; ++i) header.table.push_back({table.highScores[i], table.highNames[i]});
  return header;
}

HighScoreTable TableOf(const RecordingHeader& header) {
  HighScoreTable table;
  // Bounded by both sizes: rows beyond kTableRows are dropped, and a header with fewer rows leaves
  // the remaining ones as HighScoreTable sets them up.
  for (std::size_t i = 0; i < kTableRows && i < header.table.size(); ++i) {
    table.highScores[i] = header.table[i].score;
    table.highNames[i] = header.table[i].name;
  }
  return table;
}

std::optional<std::string> KeptRecording(GameLog& log) {
  const std::optional<std::string> recording = log.RecordingSoFar();
  if (!recording) {
    WriteErrorLine("poprange: the game's recording " + log.WhyNone() + ", so it is not kept beside the table");
    return std::nullopt;
  }
  return CompressRecording(*recording);
}

namespace {

// Whether two recordings are of one game: their scripts the same over the
// first half of the shorter (one kept later has more of the name's keys and
// another end; two games differ from their first clock readings on).
bool OneGame(std::string_view a, std::string_view b) {
  const RecordingText x = DecodeRecording(a, "owed"), y = DecodeRecording(b, "kept");
  // An empty script must be turned away here, since half would be 0 and two empty prefixes compare
  // equal. With scripts of 1000 and 1400 characters, the first 500 decide.
  if (x.script.empty() || y.script.empty()) return false;
  const std::size_t half = std::min(x.script.size(), y.script.size()) / 2;
  return x.script.compare(0, half, y.script, 0, half) == 0;
}

bool TableHolds(const TablePlace& place, int16_t score, const std::string& name, const std::string& recording) {
  const TableLoad load = LoadScoreFile(place.file);
  // A table that does not load, or a place without a recordings folder, counts as not holding the
  // game, so SettleOwedScore goes on to save.
  if (load.kind != TableLoad::Kind::Table || place.recordings.empty()) return false;
  for (std::size_t row = 0; row < kTableRows; ++row) {
    // Several rows can share a score and name, so a row whose recording differs does not end the
    // search. Row 0 has its recording in 1.rec.
    if (load.table.highScores[row] != score || load.table.highNames[row] != name) continue;
    std::ifstream in(place.recordings / (std::to_string(row + 1) + ".rec"), std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (OneGame(recording, kept)) return true;
  }
  return false;
}

}  // namespace

std::string SettleOwedScore(const std::filesystem::path& dataDir, const std::filesystem::path& userFolder,
                            const std::string& theme, int16_t score, const std::string& name,
                            const std::string& recording) {
  const TableCheck check = FindTable(dataDir, userFolder, theme);
  if (!check.problem.empty()) return check.problem;
  if (TableHolds(check.place, score, name, recording)) return {};
  // The lambda refers to the caller's recording, which outlives owed; it is compressed already, so
  // it is handed over without KeptRecording's step.
  const TableGame game{.place = check.place,
                       .atStart = std::nullopt,
                       .score = score,
                       .textColour = 0,
                       .replay = false,
                       .recording = [&recording] { return std::optional<std::string>(recording); },
                       .atStartRead = std::nullopt};
  OwedScore owed;
  owed.Owe(game);
  owed.Named(&name);
  owed.SaveNow();
  return {};
}

}  // namespace poprange
