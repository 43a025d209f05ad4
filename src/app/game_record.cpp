#include "app/game_record.hpp"

#include <ctime>

#include "files/console.hpp"
#include "platform/local_time.hpp"
#include "poprange/version.hpp"
#include "replay/kept_recordings.hpp"
#include "replay/recording_file.hpp"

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

}  // namespace poprange
