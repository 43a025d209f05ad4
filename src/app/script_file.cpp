#include "app/script_file.hpp"

#include <filesystem>
#include <fstream>

#include "files/path_text.hpp"
#include "replay/recording_file.hpp"

namespace poprange {

namespace {

// Empty when read, else why not. Chunked reads, since a read error inside a
// streambuf iterator (a folder, say) throws instead of setting badbit; and a
// device or a stray file is refused once it is past any game's script.
std::string ReadScriptFile(const std::filesystem::path& file, const std::string& what, std::string& out) {
  const std::string path = PathText(file);
  // A recording is a file the game wrote; a pipe or a device would only
  // block the check or never end. (A script may come down a pipe.)
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (what == "recording" && !error && !std::filesystem::is_regular_file(status))
    return "the " + what + " " + path + " is " +
           (std::filesystem::is_directory(status) ? "a folder" : "not a file but a pipe or a device");
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read the " + what + " " + path;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    out.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (out.size() > kMaxRecordingBytes) return "the " + what + " " + path + " is larger than " + RecordingLimitText();
  }
  if (in.bad()) return "cannot read the " + what + " " + path;
  return {};
}

}  // namespace

std::optional<Script> LoadScript(const std::filesystem::path& file, std::string& problem, const std::string& what) {
  std::string bytes;
  problem = ReadScriptFile(file, what, bytes);
  if (!problem.empty()) return std::nullopt;
  return ParseRecording(bytes, PathText(file), problem);
}

}  // namespace poprange
