#include "app/options.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace poprange {

namespace {

template <typename T>
bool ParseWhole(const std::string& text, T& out, T low, T high) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end && out >= low && out <= high;
}

// Options that are just switched on, and options that take a text.
struct Flag {
  const char* name;
  bool Options::*member;
};
constexpr Flag kFlags[] = {
    {"--help", &Options::help},         {"--version", &Options::version},
    {"--headless", &Options::headless}, {"--fullscreen", &Options::fullscreen},
    {"--aspect", &Options::aspect},     {"--bench", &Options::bench},
};
struct TextOption {
  const char* name;
  std::string Options::*member;
};
constexpr TextOption kTexts[] = {
    {"--data", &Options::dataDir},
    {"--script", &Options::script},
    {"--screenshot", &Options::screenshot},
    {"--record", &Options::record},
    {"--trace", &Options::trace},
    {"--make-template", &Options::makeTemplate},
    {"--check-theme", &Options::checkTheme},
};

}  // namespace

OptionsParse ParseOptions(const std::vector<std::string>& args) {
  OptionsParse result;
  Options& o = result.options;
  std::size_t i = 0;
  auto value = [&](const std::string& name, std::string& out) {
    if (i + 1 >= args.size()) {
      result.error = "option " + name + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  // A whole number within its range, or the option's one-line complaint.
  auto number = [&](const std::string& name, auto& out, auto low, auto high) {
    std::string v;
    if (!value(name, v)) return false;
    if (ParseWhole(v, out, low, high)) return true;
    result.error = name + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                   ", not \"" + v + "\"";
    return false;
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a.size() < 2 || a[0] != '-' || a[1] != '-') break;
    const auto flag = std::find_if(std::begin(kFlags), std::end(kFlags), [&](const Flag& f) { return a == f.name; });
    if (flag != std::end(kFlags)) {
      o.*(flag->member) = true;
      continue;
    }
    const auto text =
        std::find_if(std::begin(kTexts), std::end(kTexts), [&](const TextOption& t) { return a == t.name; });
    if (text != std::end(kTexts)) {
      if (!value(a, o.*(text->member))) return result;
      continue;
    }
    if (a == "--fps") {
      if (!number(a, o.fps, 0, 1000)) return result;
    } else if (a == "--scale") {
      if (!number(a, o.scale, 1, 16)) return result;
    } else if (a == "--seed") {
      uint32_t seed = 0;
      if (!number(a, seed, 0u, 4294967295u)) return result;
      o.seed = seed;
    } else {
      result.error = "unknown option " + a + " (try --help)";
      return result;
    }
  }
  for (; i < args.size(); ++i) {
    if (!o.themeWords.empty()) o.themeWords += ' ';
    o.themeWords += args[i];
  }
  if (!o.script.empty() && !o.headless) result.error = "--script needs --headless";
  if (o.bench && !o.headless) result.error = "--bench needs --headless";
  if (o.bench && (!o.record.empty() || !o.trace.empty())) result.error = "--bench takes no --record or --trace";
  return result;
}

std::vector<std::string> ThemesIn(const std::filesystem::path& dataDir) {
  std::vector<std::string> themes;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dataDir / "gfx", ec), end; !ec && it != end; it.increment(ec)) {
    std::string extension = it->path().extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::error_code fileError;
    if (extension != ".bmp" || !it->is_regular_file(fileError) || it->file_size(fileError) == 0) continue;
    std::string name = it->path().stem().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    themes.push_back(name);
  }
  std::sort(themes.begin(), themes.end());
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
