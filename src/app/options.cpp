/*
 * Turns the command line into an Options value and composes the help text. Tables pair each
 * option's name with the member or function that stores it, so the parser looks the name up, reads
 * the value as that table requires and stores it. A bad option ends the parsing at once; after the
 * last argument, checks on combinations look at the filled Options, so they do not depend on the
 * order of the options. The same tables supply the candidates when a misspelt option gets a
 * suggestion, while the help's option list comes from DocumentedOptions.
 */
#include "app/options.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <locale>
#include <sstream>

#include "app/option_docs.hpp"
#include "files/case_folding.hpp"
#include "files/console.hpp"
#include "files/path_text.hpp"
#include "script/script_header.hpp"
#include "startup/startup.hpp"

namespace poprange {

namespace {

// from_chars stops at the first character it cannot use, so the ptr == end test is what refuses
// "12x". It skips no blanks and takes no leading plus. out may already hold a number when the
// range test fails, so use it only after true.
bool ParseWhole(const std::string& text, long long& out, long long low, long long high) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end && out >= low && out <= high;
}

// Options that are just switched on, options that take a text, and options
// that take a whole number within a range.
struct Flag {
  const char* name;
  char letter;  // its one-letter form, or 0
  // A pointer to member: the row says which bool to set, and TakeOption applies it to the Options
  // being filled.
  bool Options::*member;
};
constexpr Flag kFlags[] = {
    {"--help", 'h', &Options::help},       {"--version", 'V', &Options::version},
    {"--headless", 0, &Options::headless}, {"--fullscreen", 0, &Options::fullscreen},
    {"--aspect", 0, &Options::aspect},     {"--bench", 0, &Options::bench},
    {"--force", 0, &Options::force},       {"--json", 0, &Options::json},
};
struct TextOption {
  const char* name;
  std::filesystem::path Options::*path;  // a file or a folder, read from UTF-8
};
constexpr TextOption kTexts[] = {
    {"--data", &Options::dataDir},           {"--script", &Options::script},
    {"--screenshot", &Options::screenshot},  {"--record", &Options::record},
    {"--record-text", &Options::recordText}, {"--trace", &Options::trace},
    {"--replay", &Options::replay},          {"--verify", &Options::verify},
    {"--import", &Options::importFrom},      {"--make-template", &Options::makeTemplate},
    {"--check-theme", &Options::checkTheme},
};
// Options that take a word that names no file.
struct WordOption {
  const char* name;
  std::string Options::*word;
};
constexpr WordOption kWords[] = {{"--board", &Options::boardUrl}, {"--seed-token", &Options::seedToken}};
// The one option that takes one of a few words.
constexpr const char* kRenderer = "--renderer";
constexpr struct {
  const char* word;
  Presenter presenter;
} kRenderers[] = {{"auto", Presenter::Auto}, {"gpu", Presenter::Gpu}, {"surface", Presenter::Surface}};
// The settings a player may also keep in the settings file.
constexpr const char* kSensitivity = "--sensitivity";
constexpr const char* kMouse = "--mouse";
// The options with two values.
struct PairOption {
  const char* name;
  const char* values;  // as the message names them
  const char* takes;   // what it takes, for a value given with "="
  // A plain function pointer, so the lambdas in the table must capture nothing.
  void (*store)(Options&, const std::string&, const std::string&);
};
constexpr PairOption kPairs[] = {
    {"--convert-sheet", "IN OUT", "two files, IN OUT,",
     [](Options& o, const std::string& in, const std::string& out) {
       o.convertFrom = Utf8Path(in);
       o.convertTo = Utf8Path(out);
     }},
    {"--send", "URL FILE", "the board's address and a recording, URL FILE,",
     [](Options& o, const std::string& url, const std::string& file) {
       o.sendUrl = url;
       o.sendFile = Utf8Path(file);
     }},
};
struct NumberOption {
  const char* name;
  // Both ends are allowed values.
  long long low, high;
  void (*store)(Options&, long long);
};
// TakeOption checks the range before it calls store, so the casts lose nothing; the top of --seed,
// 4294967295, is the largest uint32_t. Widening a range means looking at its cast again.
constexpr NumberOption kNumbers[] = {
    {"--fps", 0, 1000,
     [](Options& o, long long v) {
       // fpsGiven is kept apart because no value of fps can show that the option was given: 0 is
       // accepted too. CheckImportCommand relies on it.
       o.fps = static_cast<int>(v);
       o.fpsGiven = true;
     }},
    {"--scale", 1, 16, [](Options& o, long long v) { o.scale = static_cast<int>(v); }},
    {"--seed", 0, 4294967295, [](Options& o, long long v) { o.seed = static_cast<uint32_t>(v); }},
};

// Works on any of the tables whose entries have a name, and returns the table's end when none
// matches. Callers must compare with std::end before they dereference.
template <typename Table>
auto FindByName(const Table& table, const std::string& name) {
  return std::find_if(std::begin(table), std::end(table), [&](const auto& entry) { return name == entry.name; });
}

// Edit distance where swapping two neighbours counts as one edit, the
// commonest slip of a typing hand.
std::size_t SlipDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the number of edits between the first i letters of a and the first j of b; the
  // extra row and column stand for the empty beginnings.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      // The cheapest of dropping a letter, adding one, and keeping or changing one.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // The last two letters are each other's swap. For "sede" and "seed" this gives d[2][2] + 1 =
      // 1, where the three edits above would give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The result points into the caller's text, which must outlive it.
std::string_view WithoutDashes(std::string_view s) {
  while (!s.empty() && s.front() == '-') s.remove_prefix(1);
  return s;
}

std::string UnknownOption(const std::string& arg) {
  // Only a "--" name is cut at "=", so that its value does not count as misspelling: "--sede=5" is
  // compared as "--sede".
  const std::string given = arg.rfind("--", 0) == 0 ? arg.substr(0, arg.find('=')) : arg;
  std::vector<std::string> bare;
  // Dashes are dropped on both sides so that they neither cost edits nor lengthen a word for
  // NearestWord's limit. "-seed" therefore leads to --seed.
  for (const std::string& name : KnownOptionNames()) bare.emplace_back(WithoutDashes(name));
  if (const auto near = NearestWord(WithoutDashes(given), bare))
    return "unknown option " + given + "; did you mean --" + *near + "?";
  return "unknown option " + given + " (try --help)";
}

// One option, args[i], with its value taken from "=value" or the next
// argument; i moves past whatever it used. Empty when it was good.
std::string TakeOption(const std::vector<std::string>& args, std::size_t& i, Options& o) {
  std::string name = args[i];
  std::optional<std::string> attached;
  // The first "=" splits, so a value may hold more of them: "--data=a=b" names the folder "a=b". A
  // one-dash argument is never split.
  if (const std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
    attached = name.substr(eq + 1);
    name.resize(eq);
  }
  const auto flag = std::find_if(std::begin(kFlags), std::end(kFlags), [&](const Flag& f) {
    return name == f.name || (f.letter != 0 && name == std::string{'-', f.letter});
  });
  if (flag != std::end(kFlags)) {
    if (attached) return std::string(flag->name) + " takes no value";
    o.*(flag->member) = true;
    return {};
  }
  if (const auto pair = FindByName(kPairs, name); pair != std::end(kPairs)) {
    if (attached) return std::string(pair->name) + " takes " + pair->takes + " after it";
    // Both values must be there: with "--send" at i = 0, two arguments in all are too few and
    // three are enough.
    if (i + 2 >= args.size()) return "option " + name + " needs two values, " + pair->values;
    pair->store(o, args[i + 1], args[i + 2]);
    // Leaves i on the second value; the loop in ParseOptions steps past it.
    i += 2;
    return {};
  }
  // Each remaining table is searched before a value is asked for, so a misspelt last option is
  // called unknown rather than told that it needs a value.
  const auto text = FindByName(kTexts, name);
  const auto number = FindByName(kNumbers, name);
  const auto word = FindByName(kWords, name);
  if (text == std::end(kTexts) && number == std::end(kNumbers) && word == std::end(kWords) && name != kRenderer &&
      !IsSetting(name))
    return UnknownOption(args[i]);
  // An empty text after "=" counts as a value here: "--fps=" passes this test and is refused by
  // ParseWhole below.
  if (!attached && i + 1 >= args.size()) return "option " + name + " needs a value";
  // The next argument is taken as it stands, even if it begins with a dash, and i moves onto it
  // only when nothing was attached.
  const std::string value = attached ? *attached : args[++i];
  if (IsSetting(name)) return TakeSetting(name, value, o);
  if (text != std::end(kTexts)) {
    o.*(text->path) = Utf8Path(value);
    return {};
  }
  if (word != std::end(kWords)) {
    o.*(word->word) = value;
    return {};
  }
  if (name == kRenderer) {
    const auto way =
        std::find_if(std::begin(kRenderers), std::end(kRenderers), [&](const auto& r) { return value == r.word; });
    if (way == std::end(kRenderers)) return "--renderer takes auto, gpu or surface, not \"" + value + "\"";
    o.renderer = way->presenter;
    return {};
  }
  // Every other kind has returned by now, so number points at a row of kNumbers. A new kind of
  // option must return before this point, or number would be the table's end.
  long long whole = 0;
  if (!ParseWhole(value, whole, number->low, number->high))
    return name + " takes a whole number from " + std::to_string(number->low) + " to " + std::to_string(number->high) +
           ", not \"" + value + "\"";
  number->store(o, whole);
  return {};
}

// --import merges tables and plays nothing: --data is the one option it takes.
std::string CheckImportCommand(const Options& o) {
  if (!o.themeWords.empty()) return "--import takes no theme: each table in the archive names its own";
  // The first entry that holds refuses the command. scale counts as given when it is not 0, a
  // value that --scale, with its range from 1 to 16, cannot store. A new option that --import must
  // refuse needs an entry of its own.
  const bool others[] = {o.headless,
                         !o.script.empty(),
                         !o.screenshot.empty(),
                         !o.record.empty(),
                         !o.recordText.empty(),
                         !o.trace.empty(),
                         !o.replay.empty(),
                         !o.verify.empty(),
                         o.bench,
                         o.seed.has_value(),
                         o.fpsGiven,
                         !o.makeTemplate.empty(),
                         !o.checkTheme.empty(),
                         !o.convertFrom.empty(),
                         o.fullscreen,
                         o.aspect,
                         o.scale != 0};
  for (const bool given : others)
    if (given) return "--import goes alone, with --data at most";
  return {};
}

// --replay and --verify play a recording as it is, so they take nothing
// that would change the game or record it again.
std::string CheckRecordingCommand(const Options& o) {
  if (o.replay.empty() && o.verify.empty()) return {};
  if (!o.replay.empty() && !o.verify.empty()) return "--replay and --verify go one at a time";
  // Exactly one of the two is set by this point, so testing one names the command.
  const std::string command = o.replay.empty() ? "--verify" : "--replay";
  // Each row is a condition and the option to name when it holds; the first that holds is
  // reported. The --screenshot row applies to --verify only, as --replay may take a picture.
  const struct {
    bool given;
    const char* name;
  } others[] = {
      {o.headless, "--headless"},
      {!o.script.empty(), "--script"},
      {o.bench, "--bench"},
      {!o.record.empty(), "--record"},
      {!o.recordText.empty(), "--record-text"},
      {!o.trace.empty(), "--trace"},
      {o.seed.has_value(), "--seed"},
      {!o.seedToken.empty(), "--seed-token"},
      {!o.boardUrl.empty(), "--board"},
      {!o.verify.empty() && !o.screenshot.empty(), "--screenshot"},
  };
  for (const auto& other : others)
    if (other.given) return command + " plays the recording as it was: it takes no " + other.name;
  return {};
}

// A board's token goes with the seed it stands for: --board asks for both,
// and --seed-token is written as the recording's header will read it back.
std::string CheckSeedToken(const Options& o) {
  // The board is asked only after parsing, so a seed or token found here came from the command
  // line.
  if (!o.boardUrl.empty() && (o.seed || !o.seedToken.empty()))
    return "--board plays on the seed the board gives: it takes no --seed or --seed-token";
  if (o.seedToken.empty()) return {};
  if (!o.seed) return "--seed-token goes with --seed, the seed the token stands for";
  // Scratch only: the header is thrown away, and just the parser's verdict on the line is wanted.
  RecordingHeader header;
  const HeaderLineResult line = ParseHeaderLine("token " + o.seedToken, header);
  if (line.kind != HeaderLineResult::Kind::Read) return "--seed-token: " + line.message;
  return {};
}

// The recording's rules come first, so --verify with a lone --seed-token is told that it takes no
// token, not that a seed is missing.
std::string CheckSeedsAndRecordings(const Options& o) {
  std::string problem = CheckRecordingCommand(o);
  return problem.empty() ? CheckSeedToken(o) : problem;
}

}  // namespace

// Decides which names TakeOption hands to TakeSetting. A name added here needs a branch there too,
// because whatever is not --mouse is read as a sensitivity.
bool IsSetting(std::string_view name) { return name == kSensitivity || name == kMouse; }

// Returns an empty text when the value was good. A refused value leaves o as it was, since the
// member is set only after the checks.
std::string TakeSetting(std::string_view name, std::string_view value, Options& o) {
  const std::string quoted = "\"" + std::string(value) + "\"";
  if (name == kMouse) {
    if (value != "absolute" && value != "relative")
      return std::string(kMouse) + " takes absolute or relative, not " + quoted;
    o.relativeMouse = value == "relative";
    return {};
  }
  // Read the C way whatever the locale (the web's library has no from_chars for reals).
  double v = 0;
  std::istringstream in{std::string(value)};
  in.imbue(std::locale::classic());
  in >> std::noskipws >> v;
  // With noskipws a leading blank makes the read fail, and peek finds anything left over, as in
  // "2x". fail() has to be asked before peek: reading a number up to the end sets the end-of-file
  // state, and a peek after that sets the fail state as well.
  const bool whole = !value.empty() && !in.fail() && in.peek() == std::char_traits<char>::eof();
  // Written as "not within" rather than "below or above", so that a NaN, for which both
  // comparisons are false, would be refused.
  if (!whole || !(v >= kLeastSensitivity && v <= kMostSensitivity))
    return std::string(kSensitivity) + " takes a number from 0.1 to 10, not " + quoted;
  o.sensitivity = v;
  return {};
}

// One-letter forms are left out. The order settles ties, since NearestWord keeps the earlier of
// two equally near names.
std::vector<std::string> KnownOptionNames() {
  std::vector<std::string> names;
  for (const Flag& f : kFlags) names.emplace_back(f.name);
  for (const TextOption& t : kTexts) names.emplace_back(t.name);
  names.emplace_back(kRenderer);
  names.emplace_back(kSensitivity);
  names.emplace_back(kMouse);
  for (const NumberOption& n : kNumbers) names.emplace_back(n.name);
  for (const WordOption& w : kWords) names.emplace_back(w.name);
  for (const PairOption& p : kPairs) names.emplace_back(p.name);
  return names;
}

// Gives nothing when no candidate is near enough, so that the caller can fall back on a general
// hint.
std::optional<std::string> NearestWord(std::string_view word, const std::vector<std::string>& candidates) {
  std::optional<std::string> best;
  std::size_t bestDistance = 0;
  for (const std::string& c : candidates) {
    // With the limit below, one edit needs a longer word of at least 3 letters and two edits one
    // of at least 6: "fsp" finds "fps" (3 * 1 is not over 3), but two slips in five letters find
    // nothing (6 is over 5).
    const std::size_t d = SlipDistance(word, c);
    // A slip, not another word: at most two edits, and few for a short word.
    if (d > 2 || 3 * d > std::max(word.size(), c.size())) continue;
    // Strictly less, so the first of several equally near candidates stays.
    if (!best || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

// On an error the options may be only partly filled, so callers must look at error before they use
// them.
OptionsParse ParseOptions(const std::vector<std::string>& args) {
  OptionsParse result;
  Options& o = result.options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only the first "--" ends the options; a second one becomes a theme word. So does a lone "-",
    // which is too short for the option branch.
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && a.size() >= 2 && a[0] == '-') {
      // i goes in by reference: TakeOption moves it over the values it uses, so they are not read
      // again as options or theme words.
      result.error = TakeOption(args, i, o);
      if (!result.error.empty()) return result;
    } else {
      // Words are joined by one space, so a theme name of several words needs no quotes.
      if (!o.themeWords.empty()) o.themeWords += ' ';
      o.themeWords += a;
    }
  }
  // These first tests do not look at an earlier error, so the last that applies gives the message:
  // --script and --bench without --headless report --bench.
  if (!o.script.empty() && !o.headless) result.error = "--script needs --headless";
  if (o.bench && !o.headless) result.error = "--bench needs --headless";
  if (o.json && o.verify.empty()) result.error = "--json goes with --verify, whose answer it prints as JSON";
  if (!o.importFrom.empty() && result.error.empty()) result.error = CheckImportCommand(o);
  if (o.bench && (!o.record.empty() || !o.recordText.empty() || !o.trace.empty()))
    result.error = "--bench takes no --record, --record-text or --trace";
  // Run only when nothing has failed yet, so its message never replaces an earlier one.
  if (result.error.empty()) result.error = CheckSeedsAndRecordings(o);
  return result;
}

// A folder that is missing or cannot be read gives an empty or shortened list rather than an
// exception: both the opening and each step report through ec, which ends the loop.
std::vector<std::string> ThemesIn(const std::filesystem::path& dataDir) {
  std::vector<std::string> themes;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(SheetsFolder(dataDir), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string extension = PathText(it->path().extension());
    // Kept apart from ec, so that trouble with one file does not end the walk through the folder.
    std::error_code fileError;
    const bool sheet = SameIgnoringCase(extension, ".bmp") || SameIgnoringCase(extension, ".png");
    // Empty files and folders are passed over even when their names end like a sheet's.
    if (!sheet || !it->is_regular_file(fileError) || it->file_size(fileError) == 0) continue;
    themes.push_back(AsciiUpper(PathText(it->path().stem())));
  }
  std::sort(themes.begin(), themes.end());
  // unique removes only neighbours that are equal, so the sort must come first. NAME.bmp beside
  // NAME.png then gives one theme.
  themes.erase(std::unique(themes.begin(), themes.end()), themes.end());
  return themes;
}

// Gives "-h, --help" for an option with a letter, and "--seed N" for one that takes a value.
std::string OptionHead(const OptionDoc& doc) {
  std::string head = doc.letter != 0 ? std::string{'-', doc.letter} + ", " + doc.name : doc.name;
  if (*doc.value != '\0') head += std::string(" ") + doc.value;
  return head;
}

// Only builds the text; the caller chooses the folder, gives the reason for that choice in why,
// and lists the themes.
std::string UsageText(const std::filesystem::path& dataDir, const std::string& why,
                      const std::vector<std::string>& themes) {
  std::string text =
      "Usage: poprange [options] [THEME]\n"
      "Shoot the targets that pop up; 90 seconds, then the theme's table of the ten best.\n"
      "Mouse: aim; left button: fire; right button: reload an empty magazine (30 points).\n"
      "A controller: a stick aims; A or the right trigger fires; X or the left trigger reloads.\n"
      "Escape (or Back held on a controller): quit. F11 or Alt+Enter: full screen. F12: screenshot.\n"
      "\n"
      "Options, before or after the theme (-- ends them):\n";
  for (const OptionDoc& doc : DocumentedOptions()) {
#ifndef POPRANGE_BOARD_CLIENT
    // Built without an HTTP client (Windows, the web): no board to play for.
    if (std::string_view(doc.name) == "--send" || std::string_view(doc.name) == "--board") continue;
#endif
    std::string head = "  " + OptionHead(doc);
    // Summaries start at column 23: "  --seed N" is 10 characters and gets 13 blanks. A head of 23
    // or more keeps a single blank, so it never runs into its summary.
    head.resize(std::max<std::size_t>(head.size() + 1, 23), ' ');
    text += head + doc.summary + "\n";
  }
  text += "\nSheets and tables: " + Printable(PathText(dataDir)) + " (" + why + "; --data DIR names another)\n";
  if (themes.empty()) {
    text += "No themes in " + Printable(PathText(SheetsFolder(dataDir))) +
            " (a theme is a sheet NAME.bmp or NAME.png there).\n";
  } else {
    // Names of files anybody could have put there.
    text += "Themes in " + Printable(PathText(SheetsFolder(dataDir))) + ":";
    for (const std::string& t : themes) text += " " + Printable(t);
    text += "\n";
  }
  return text;
}

}  // namespace poprange
