#include "app/outputs.hpp"

#include <fstream>
#include <system_error>

#include "app/run.hpp"
#include "files/files.hpp"
#include "replay/kept_recordings.hpp"
#include "scores/table_place.hpp"
#include "startup/startup.hpp"

namespace poprange {

namespace fs = std::filesystem;

namespace {

struct Output {
  const char* option;
  const fs::path& path;
};

bool EndsInPng(const fs::path& file) {
  const std::string name = PathText(file);
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return end == ".png";
}

// Why the file cannot be put at path, or empty.
std::string WhyNotHere(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) return "is a folder";
  if (fs::exists(status) && !fs::is_regular_file(status)) return "is not a plain file";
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
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  // Made absolute first: a bare relative name would come back as it was.
  const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
  if (ec) return false;
  const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return !ec && ca == cb;
}

std::vector<GameFile> GameFilesOf(const Options& options, const fs::path& userFolder) {
  const fs::path dataDir = ResolveDataDir(options);
  const std::string theme = ReadThemeName(options.themeWords);
  std::vector<GameFile> files;
  if (const std::optional<fs::path> sheet = SheetPath(dataDir, theme)) files.push_back({*sheet, "the theme's sheet"});
  std::vector<fs::path> tables{TableFile(dataDir, theme)};
  if (!userFolder.empty()) tables.push_back(TableFile(userFolder, theme));
  for (const fs::path& table : tables) {
    files.push_back({table, "the score table"});
    const fs::path kept = KeptRecordingsFolder(table.parent_path(), theme);
    for (int place = 1; place <= kKeptPlaces; ++place)
      files.push_back({KeptRecordingPath(kept, place), "a game kept beside the score table"});
  }
  return files;
}

std::string CheckOutputs(const Options& options, const std::vector<GameFile>& gameFiles) {
  const Output outputs[] = {{"--record", options.record},
                            {"--record-text", options.recordText},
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
    for (std::size_t j = 0; j < i; ++j)
      if (!outputs[j].path.empty() && SameFile(out.path, outputs[j].path))
        return named + " is the file " + outputs[j].option + " writes; name another file";
  }
  return {};
}

}  // namespace poprange
