/*
 * Turns a run's planned output paths into one complaint, or an empty string when none is found.
 * CheckOutputs first gathers the game's own files through GameFilesOf, then takes the outputs in a
 * fixed order and returns at the first problem. WhyNotHere asks the disk about the place itself,
 * while SameFile decides whether two spellings collide. No state is kept between calls, so the
 * answer holds for the disk as it was at that moment.
 */
#include "app/outputs.hpp"

#include <fstream>
#include <system_error>

#include "files/case_folding.hpp"
#include "files/disk.hpp"
#include "files/path_text.hpp"
#include "replay/kept_recordings.hpp"
#include "scores/table_place.hpp"

namespace poprange {

namespace fs = std::filesystem;

namespace {

struct Output {
  const char* option;
  // Refers into the plan's outputs, so an Output must not outlive the plan.
  const fs::path& path;
  bool game = false;  // a recording of a game: a file that is there is kept unless --force
};

bool EndsInPng(const fs::path& file) {
  const std::string name = PathText(file);
  return name.size() >= 4 && SameIgnoringCase(name.substr(name.size() - 4), ".png");
}

// Why the file cannot be put at path, or empty.
std::string WhyNotHere(const fs::path& path) {
  std::error_code ec;
  // A missing file is no error here: its status fails both tests below, and the folder decides.
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) return "is a folder";
  if (fs::exists(status) && !fs::is_regular_file(status)) return "is not a plain file";
  // A bare name such as game.rec has an empty parent, which stands for the current folder.
  const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!fs::exists(dir, ec)) return "cannot be written: there is no folder " + PathText(dir);
  if (!fs::is_directory(dir, ec)) return "cannot be written: " + PathText(dir) + " is not a folder";
  // The file is written beside itself first, then renamed over: the folder
  // must take a new file.
  if (!FolderTakesFiles(dir)) return "cannot be written: the folder " + PathText(dir) + " does not take new files";
  return {};
}

}  // namespace

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Links are seen through here, but equivalent needs files that exist; otherwise the resolved
  // spellings are compared, so sub/../x.rec matches x.rec before either is written.
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  // Made absolute first: a bare relative name would come back as it was.
  const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
  // Tested before the next calls reuse ec and clear it.
  if (ec) return false;
  const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !ec && ca == cb;
}

std::vector<GameFile> GameFilesOf(const RunPlan& plan) {
  const std::string& theme = plan.sheet.theme;
  std::vector<GameFile> files;
  if (plan.sheet.path) files.push_back({*plan.sheet.path, "the theme's sheet"});
  std::vector<fs::path> tables{TableFile(plan.data.dir, theme)};
  if (!plan.userFolder.empty()) tables.push_back(TableFile(plan.userFolder, theme));
  // Listed whether or not they exist yet, so an output cannot take a name the game may write
  // later.
  for (const fs::path& table : tables) {
    files.push_back({table, "the score table"});
    const fs::path kept = RecordingsFolder(table.parent_path(), theme);
    for (int place = 1; place <= kKeptPlaces; ++place)
      files.push_back({KeptRecordingPath(kept, place), "a game kept beside the score table"});
  }
  if (plan.kind == RunKind::Replay) files.push_back({plan.recording, "the recording replayed"});
  if (!plan.scriptFile.empty()) files.push_back({plan.scriptFile, "the script the run plays"});
  return files;
}

std::string CheckOutputs(const RunPlan& plan) {
  const RunOutputs& options = plan.outputs;
  const std::vector<GameFile> gameFiles = GameFilesOf(plan);
  const Output outputs[] = {{"--record", options.record, true},
                            {"--record-text", options.recordText, true},
                            {"--trace", options.trace},
                            {"--screenshot", options.screenshot}};
  if (!options.screenshot.empty() && !EndsInPng(options.screenshot))
    return "--screenshot writes a PNG picture: give it a name that ends in .png, not " + PathText(options.screenshot);
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    const Output& out = outputs[i];
    if (out.path.empty()) continue;
    const std::string named = std::string(out.option) + " " + PathText(out.path);
    if (const std::string why = WhyNotHere(out.path); !why.empty()) return named + " " + why;
    for (const GameFile& file : gameFiles)
      if (SameFile(out.path, file.path)) return named + " is " + file.what + "; name another file";
    // Looking back at earlier outputs compares each pair once: with --record a and --trace a, the
    // complaint is about --trace and names --record.
    for (std::size_t j = 0; j < i; ++j)
      if (!outputs[j].path.empty() && SameFile(out.path, outputs[j].path))
        return named + " is the file " + outputs[j].option + " writes; name another file";
    // Comes last, so --force lifts this refusal but none of those above.
    std::error_code ec;
    if (out.game && !options.replace && fs::exists(out.path, ec))
      return named + " is already there; add --force to replace it";
  }
  return {};
}

}  // namespace poprange
