// The command line: options and theme words in any order; -- ends the options.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_settings.hpp"

namespace poprange {

// Frames a second when --fps does not say, and the pace of a headless
// script that says no step.
inline constexpr int kDefaultFps = 30;

// Paths are std::filesystem::path, made from the command line's UTF-8 once
// (Utf8Path), so that no name is read in another code page on the way.
struct Options {
  std::filesystem::path dataDir;  // empty: the current folder if it has gfx/, else the installed one
  int fps = kDefaultFps;          // 0: unpaced
  bool fpsGiven = false;
  std::optional<uint32_t> seed;
  bool headless = false;
  std::filesystem::path script;
  std::filesystem::path screenshot;
  int scale = 0;
  bool fullscreen = false;
  bool aspect = false;
  Presenter renderer = Presenter::Auto;
  // The stick's speed, and the mouse's in relative mode; the settings file
  // may set what the command line does not.
  std::optional<double> sensitivity;
  std::optional<bool> relativeMouse;  // --mouse relative: movement, the pointer held in the window
  std::filesystem::path record;       // compressed
  std::filesystem::path recordText;   // the plain script
  std::filesystem::path trace;
  std::filesystem::path replay;      // a recording to watch in the window
  std::filesystem::path verify;      // a recording to check without one
  std::filesystem::path importFrom;  // an archive of high/ to merge into the tables here
  bool json = false;                 // --verify's answer as JSON
  bool bench = false;
  std::filesystem::path makeTemplate;
  std::filesystem::path checkTheme;
  std::filesystem::path convertFrom, convertTo;  // --convert-sheet IN OUT
  std::string sendUrl;                           // --send URL FILE: the board's address
  std::filesystem::path sendFile;
  std::string boardUrl;   // --board URL: play on a seed this board gives
  std::string seedToken;  // --seed-token TOKEN: a board's token for the seed, written in the recording
  bool force = false;     // --make-template and --convert-sheet may replace a file that is there
  bool help = false;
  bool version = false;
  std::string themeWords;  // joined with single spaces
};

inline constexpr double kLeastSensitivity = 0.1, kMostSensitivity = 10;

// A setting the command line and the settings file share ("--sensitivity",
// "2"): empty when it was good, else what is wrong with it. False from
// IsSetting for a name that is none.
bool IsSetting(std::string_view name);
std::string TakeSetting(std::string_view name, std::string_view value, Options& o);

struct OptionsParse {
  Options options;
  std::string error;  // one line; empty when the command line is good
};

struct OptionDoc;

// Every argument of two or more characters that starts with a dash is an
// option, until "--"; the other arguments are the theme's words. A long
// option's value may follow it or be attached with "=".
OptionsParse ParseOptions(const std::vector<std::string>& args);
// The long names the parser knows ("--seed"), in its own order.
std::vector<std::string> KnownOptionNames();
// The candidate nearest to word by edit distance (a swap of neighbours is one
// edit), when it is near enough to be a slip of the hand; else nullopt.
std::optional<std::string> NearestWord(std::string_view word, const std::vector<std::string>& candidates);
// "-h, --help" or "--seed N", as --help and the manual page show it.
std::string OptionHead(const OptionDoc& doc);
// The themes a data folder offers: the sheets (BMP or PNG) in its gfx/, by
// the names that start them (upper case), sorted.
std::vector<std::string> ThemesIn(const std::filesystem::path& dataDir);
// --help: the options, then the themes found in dataDir.
// why: how the data folder was chosen (DataDirChoice).
std::string UsageText(const std::filesystem::path& dataDir, const std::string& why,
                      const std::vector<std::string>& themes);

}  // namespace poprange
