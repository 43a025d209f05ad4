/*
 * Reads the settings file line by line into the same options the command line fills, handing each
 * name to IsSetting and TakeSetting in its command-line form. The first bad line ends the reading
 * with a message. The options are settled only when the result is empty, since the command line's
 * values are put back last.
 */
#include "app/settings_file.hpp"

#include <fstream>
#include <sstream>

#include "files/path_text.hpp"

namespace poprange {
namespace {

constexpr std::size_t kLongestFile = 64 * 1024;  // a few lines are all it holds

// The carriage return is dropped at the end only, for files with CRLF line ends.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string ReadSettingsFile(const std::filesystem::path& file, Options& options) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  const std::string where = PathText(file);
  std::ifstream in(file, std::ios::binary);
  // On some systems a folder opens as a stream without complaint, so it is asked about separately.
  if (!in || std::filesystem::is_directory(file, ec)) return "cannot read the settings file " + where;
  std::ostringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  if (text.size() > kLongestFile) return "the settings file " + where + " is far longer than settings are";
  // TakeSetting writes straight into options, so what the command line gave is kept aside here.
  const Options given = options;
  std::size_t lineNumber = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    ++lineNumber;
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trimmed(line);
    if (line.empty()) continue;
    const std::size_t gap = line.find_first_of(" \t");
    const std::string name = "--" + std::string(line.substr(0, gap));
    // "mouse relative" gives the name --mouse and the value relative; a name alone gives an empty
    // value, left to TakeSetting to judge.
    const std::string_view value = gap == std::string_view::npos ? std::string_view() : Trimmed(line.substr(gap));
    const std::string there = where + ", line " + std::to_string(lineNumber) + ": ";
    if (!IsSetting(name)) return there + "no setting is called \"" + name.substr(2) + "\" (sensitivity, mouse)";
    std::string problem = TakeSetting(name, value, options);
    if (!problem.empty()) return there + problem.substr(2);
  }
  // The command line wins.
  if (given.sensitivity) options.sensitivity = given.sensitivity;
  if (given.relativeMouse) options.relativeMouse = given.relativeMouse;
  return {};
}

}  // namespace poprange
