// The command line: options first, then the theme words.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace poprange {

struct Options {
  std::string dataDir;  // empty: the current folder if it has gfx/, else the installed one
  int fps = 30;         // 0: unpaced
  std::optional<uint32_t> seed;
  bool headless = false;
  std::string script;
  std::string screenshot;
  int scale = 0;
  bool fullscreen = false;
  bool aspect = false;
  std::string record;
  std::string trace;
  bool bench = false;
  std::string makeTemplate;
  std::string checkTheme;
  bool help = false;
  bool version = false;
  std::string themeWords;  // joined with single spaces
};

struct OptionsParse {
  Options options;
  std::string error;  // one line; empty when the command line is good
};

OptionsParse ParseOptions(const std::vector<std::string>& args);
// The themes a data folder offers: the sheets in its gfx/, by the names that
// start them (upper case), sorted.
std::vector<std::string> ThemesIn(const std::filesystem::path& dataDir);
// --help: the options, then the themes found in dataDir.
std::string UsageText(const std::filesystem::path& dataDir, const std::vector<std::string>& themes);

}  // namespace poprange
