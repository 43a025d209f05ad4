#include "replay/kept_recordings.hpp"

#include <utility>
#include <vector>

#include "files/files.hpp"

namespace poprange {

namespace {

// The moves made so far, undone in reverse if a later step fails.
class Moves {
 public:
  explicit Moves(const MoveFile& move) : move_(move) {}

  // Moves from to to if from is there; false with problem set when it fails.
  bool Move(const std::filesystem::path& from, const std::filesystem::path& to, std::string& problem) {
    std::error_code ec;
    const bool there = std::filesystem::exists(from, ec);
    if (!ec && !there) return true;
    // A file that cannot even be looked at is not to be moved over blindly.
    if (!ec) move_(from, to, ec);
    if (ec) {
      problem =
          "moving " + PathText(from.filename()) + " to " + PathText(to.filename()) + " failed (" + ec.message() + ")";
      return false;
    }
    done_.emplace_back(from, to);
    return true;
  }

  void UndoAll() {
    for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
      std::error_code ec;
      move_(it->second, it->first, ec);
    }
    done_.clear();
  }

 private:
  const MoveFile& move_;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> done_;
};

void Rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
  std::filesystem::rename(from, to, ec);
}

}  // namespace

std::filesystem::path KeptRecordingsFolder(const std::filesystem::path& scoresDir, std::string_view theme) {
  return scoresDir / std::string(theme);
}

std::filesystem::path KeptRecordingPath(const std::filesystem::path& folder, int place) {
  return folder / (std::to_string(place) + ".rec");
}

int PlaceTaken(const std::array<int16_t, kTableRows>& scores, int16_t score) {
  if (score <= scores.back()) return 0;
  int place = 1;
  for (std::size_t i = 0; i + 1 < kTableRows; ++i)
    if (scores[i] >= score) ++place;
  return place;
}

std::string KeepRecording(const std::filesystem::path& folder, int place, std::string_view bytes) {
  return KeepRecording(folder, place, bytes, Rename);
}

std::string KeepRecording(const std::filesystem::path& folder, int place, std::string_view bytes,
                          const MoveFile& move) {
  const std::string failed = "cannot keep the game's recording in " + PathText(folder) + ": ";
  if (place < 1 || place > kKeptPlaces) return failed + "there is no place " + std::to_string(place);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return failed + "the folder cannot be made (" + ec.message() + ")";

  // Written in full before anything moves: most failures stop here.
  const std::filesystem::path incoming = folder / "new.rec";
  const std::filesystem::path dropped = folder / "dropped.rec";
  std::string problem = ReplaceFileContents(incoming, bytes);
  if (!problem.empty()) return failed + problem;

  // The tenth goes aside rather than away, so that it can come back.
  Moves moves(move);
  bool ok = moves.Move(KeptRecordingPath(folder, kKeptPlaces), dropped, problem);
  for (int from = kKeptPlaces - 1; ok && from >= place; --from)
    ok = moves.Move(KeptRecordingPath(folder, from), KeptRecordingPath(folder, from + 1), problem);
  if (ok) ok = moves.Move(incoming, KeptRecordingPath(folder, place), problem);
  if (!ok) {
    moves.UndoAll();
    std::filesystem::remove(incoming, ec);
    return failed + problem + "; the kept recordings are as they were";
  }
  std::filesystem::remove(dropped, ec);  // if it stays, the next drop replaces it
  return {};
}

}  // namespace poprange
