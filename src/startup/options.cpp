/*
 * Turns the command line into Options, lists the themes in a data folder and builds the help text.
 * Parsing stops at the first bad option and returns its message in the result's error, with the
 * options read so far still set. The words after the options form the theme's name. Combinations
 * of options are checked last. UsageText prints the theme list its caller hands it and does not
 * read the folder itself.
 */
#include "startup/options.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace poprange {

namespace {

// from_chars skips no blanks and takes no plus sign, and ptr == end refuses a tail: "30" passes, "
// 30" and "30x" fail. A number too big for T fails through ec. One that fits T but not the range
// is already in out when this returns false, so the caller must not use it.
template <typename T>
bool ParseWhole(const std::string& text, T& out, T low, T high) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end && out >= low && out <= high;
}

}  // namespace

OptionsParse ParseOptions(const std::vector<std::string>& args) {
  OptionsParse result;
  Options& o = result.options;
  std::size_t i = 0;
  // Moves i onto the value, so that the loop's own step then passes it. The next word is taken as
  // it stands: in "--data --help" the folder is named --help.
  auto value = [&](const std::string& name, std::string& out) {
    if (i + 1 >= args.size()) {
      result.error = "option " + name + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    // The first word that does not open with two dashes ends the options, so an option written
    // after the theme becomes part of its name.
    if (a.size() < 2 || a[0] != '-' || a[1] != '-') break;
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--aspect") {
      o.aspect = true;
    } else if (a == "--bench") {
      o.bench = true;
    } else if (a == "--data") {
      if (!value(a, o.dataDir)) return result;
    } else if (a == "--script") {
      if (!value(a, o.script)) return result;
    } else if (a == "--screenshot") {
      if (!value(a, o.screenshot)) return result;
    } else if (a == "--record") {
      if (!value(a, o.record)) return result;
    } else if (a == "--trace") {
      if (!value(a, o.trace)) return result;
    } else if (a == "--make-template") {
      if (!value(a, o.makeTemplate)) return result;
    } else if (a == "--check-theme") {
      if (!value(a, o.checkTheme)) return result;
    } else if (a == "--fps") {
      if (!value(a, v)) return result;
      if (!ParseWhole(v, o.fps, 0, 1000)) {
        result.error = "--fps takes a whole number from 0 to 1000, not \"" + v + "\"";
        return result;
      }
    } else if (a == "--scale") {
      if (!value(a, v)) return result;
      if (!ParseWhole(v, o.scale, 1, 16)) {
        result.error = "--scale takes a whole number from 1 to 16, not \"" + v + "\"";
        return result;
      }
    } else if (a == "--seed") {
      if (!value(a, v)) return result;
      uint32_t seed = 0;
      // Parsed into a local, so that o.seed is set only by a good number. A seed of 0 still counts
      // as given.
      if (!ParseWhole<uint32_t>(v, seed, 0, 4294967295u)) {
        result.error = "--seed takes a whole number from 0 to 4294967295, not \"" + v + "\"";
        return result;
      }
      o.seed = seed;
    } else {
      result.error = "unknown option " + a + " (try --help)";
      return result;
    }
  }
  for (; i < args.size(); ++i) {
    // One blank between words: the arguments OLD and WEST give "OLD WEST".
    if (!o.themeWords.empty()) o.themeWords += ' ';
    o.themeWords += args[i];
  }
  // These wait for the end because options may come in any order. A later check overwrites an
  // earlier message, so one error is reported at most.
  if (!o.script.empty() && !o.headless) result.error = "--script needs --headless";
  if (o.bench && !o.headless) result.error = "--bench needs --headless";
  if (o.bench && (!o.record.empty() || !o.trace.empty())) result.error = "--bench takes no --record or --trace";
  return result;
}

std::vector<std::string> ThemesIn(const std::filesystem::path& dataDir) {
  std::vector<std::string> themes;
  std::error_code ec;
  // A missing gfx/ sets ec at once and gives an empty list; an error during the walk ends it with
  // the themes found so far.
  for (std::filesystem::directory_iterator it(dataDir / "gfx", ec), end; !ec && it != end; it.increment(ec)) {
    std::string extension = it->path().extension().string();
    // The cast to unsigned char is needed: tolower and toupper are undefined for a negative char.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Kept apart from ec, so that trouble with one file does not end the walk.
    std::error_code fileError;
    if (extension != ".bmp" || !it->is_regular_file(fileError) || it->file_size(fileError) == 0) continue;
    std::string name = it->path().stem().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    themes.push_back(name);
  }
  std::sort(themes.begin(), themes.end());
  // unique drops only equal neighbours, so the sort must come first. night.bmp and NIGHT.BMP side
  // by side give one NIGHT.
  themes.erase(std::unique(themes.begin(), themes.end()), themes.end());
  return themes;
}

std::string UsageText(const std::filesystem::path& dataDir, const std::vector<std::string>& themes) {
  std::string themeLine;
  if (themes.empty()) {
    themeLine = "\nNo themes in " + (dataDir / "gfx").string() + " (a theme is a sheet NAME.bmp there).\n";
  } else {
    themeLine = "\nThemes in " + (dataDir / "gfx").string() + ":";
    for (const std::string& t : themes) themeLine += " " + t;
    themeLine += "\n";
  }
  return "Usage: poprange [options] [THEME]\n"
         "Shoot the targets that pop up; 90 seconds, then the theme's table of the ten best.\n"
         "Mouse: aim; left button: fire; right button: reload an empty magazine (30 points).\n"
         "Escape: quit. F11 or Alt+Enter: full screen. F12: screenshot.\n"
         "\n"
         "Options:\n"
         "  --data DIR           folder holding gfx/ (sheets) and high/ (score tables)\n"
         "  --fps N              frames per second, 0 for unpaced (default 30)\n"
         "  --seed N             seed the random generator with N instead of the clock\n"
         "  --scale N            window scale (default: the largest that fits)\n"
         "  --fullscreen         start in full screen\n"
         "  --aspect             show the picture at 4:3, as a monitor of the time did\n"
         "  --headless           run without a window, input from --script\n"
         "  --script FILE        headless input script (see docs/headless.md)\n"
         "  --screenshot FILE    at the end, write the last picture shown as a PNG\n"
         "  --record FILE        record the game as a replayable script\n"
         "  --trace FILE         write one JSON line per frame\n"
         "  --bench              with --headless --fps 0: time a whole game\n"
         "  --make-template FILE write a blank sheet with every region marked\n"
         "  --check-theme FILE   check a sheet, region by region\n"
         "  --help, --version\n" +
         themeLine;
}

}  // namespace poprange
