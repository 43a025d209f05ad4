/*
 * Turns the command line into BoardOptions and prints the help, both from the one list of
 * documented options. Parsing looks each argument up in that list, handles the bare switches
 * itself and gives Take the next argument as the value of any other option. The first error stops
 * it, and the caller must read error before it uses the options.
 */
#include "board/board_options.hpp"

#include "board/http.hpp"
#include "board/option_docs.hpp"

namespace poprange::board {

namespace {

// WholeNumber bounds the number from above and this adds the lower bound; into is written only on
// success.
bool Count(const std::string& text, int64_t most, int64_t least, int64_t& into) {
  const std::optional<int64_t> n = WholeNumber(text, most);
  if (!n || *n < least) return false;
  into = *n;
  return true;
}

// The option's value into the options; the error when it is not one.
std::string Take(BoardOptions& o, const std::string& name, const std::string& value) {
  int64_t n = 0;
  if (name == "--listen")
    o.listen = value;
  else if (name == "--database")
    o.database = value;
  else if (name == "--data")
    o.dataDir = value;
  else if (name == "--site")
    o.site = value;
  else if (name == "--add-theme")
    o.addTheme = value;
  else if (name == "--allow-origin")
    o.origins.push_back(value);
  else if (name == "--trust-proxy")
    o.trustProxy = value;
  else if (name == "--remove" || name == "--remove-name") {
    // The same upper bound as for game numbers in the board's addresses.
    if (!Count(value, INT64_MAX / 2, 1, n)) return name + " takes a game's number, not \"" + value + "\"";
    (name == "--remove" ? o.remove : o.removeName) = n;
  } else if (name == "--workers") {
    // 0 stands for one per core in the options, so it cannot be typed; leaving the option out
    // gives that.
    if (!Count(value, 1024, 1, n)) return "--workers takes 1 to 1024, not \"" + value + "\"";
    o.workers = static_cast<unsigned>(n);
  } else if (name == "--queue") {
    if (!Count(value, 100'000, 1, n)) return "--queue takes 1 to 100000, not \"" + value + "\"";
    o.queue = static_cast<std::size_t>(n);
  } else if (name == "--sends-per-minute") {
    // Here 0 is a real choice, no limit, so the lower bound is 0.
    if (!Count(value, 100'000, 0, n)) return "--sends-per-minute takes 0 (no limit) to 100000, not \"" + value + "\"";
    o.sendsPerMinute = static_cast<int>(n);
  }
  // A name that matches no branch also ends here without an error, so a new option that takes a
  // value needs a branch above.
  return {};
}

// Arguments are matched whole, by long name or by dash and letter, so "--workers=4" is unknown and
// the value must be an argument of its own.
const OptionDoc* Find(const std::string& arg) {
  for (const OptionDoc& d : DocumentedOptions())
    if (arg == d.name || (d.letter != 0 && arg == std::string("-") + d.letter)) return &d;
  return nullptr;
}

}  // namespace

ParsedBoardOptions ParseBoardOptions(const std::vector<std::string>& args) {
  ParsedBoardOptions parsed;
  BoardOptions& o = parsed.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const OptionDoc* doc = Find(args[i]);
    if (doc == nullptr) {
      parsed.error = "unknown option \"" + args[i] + "\" (--help lists them)";
      return parsed;
    }
    // From here on the long name stands for both spellings.
    const std::string name = doc->name;
    if (name == "--help") {
      o.help = true;
      continue;
    }
    if (name == "--ranked-needs-seed") {
      o.rankSeededOnly = true;
      continue;
    }
    if (name == "--version") {
      o.version = true;
      continue;
    }
    // Whatever comes next is the value, even if it starts with a dash; only the end of the line
    // counts as missing.
    if (i + 1 >= args.size()) {
      parsed.error = name + " needs " + doc->value;
      return parsed;
    }
    // The step past the value happens here: for "--workers 4" the loop's own step then lands after
    // the 4.
    if (std::string error = Take(o, name, args[++i]); !error.empty()) {
      parsed.error = std::move(error);
      return parsed;
    }
  }
  // Counts kinds, not uses: --remove with --remove-name makes 2 and fails, while --remove given
  // twice counts once and the last number holds.
  const int ends = (o.addTheme.empty() ? 0 : 1) + (o.remove ? 1 : 0) + (o.removeName ? 1 : 0);
  if (ends > 1) parsed.error = "--add-theme, --remove and --remove-name each end the board: give one";
  return parsed;
}

std::string BoardHelp() {
  std::string text =
      "usage: poprange-board [--listen HOST:PORT] [--database sqlite:PATH|postgresql://...] [options]\n"
      "       poprange-board --add-theme FILE | --remove ID | --remove-name ID\n"
      "Serves the board of best poprange games; every game sent is replayed before it is listed.\n\n";
  for (const OptionDoc& d : DocumentedOptions()) {
    // Four blanks take the place of the dash, letter, comma and blank, so the long names line up.
    std::string head = d.letter != 0 ? std::string("-") + d.letter + ", " + d.name : std::string("    ") + d.name;
    if (d.value[0] != '\0') head += std::string(" ") + d.value;
    // Heads under 28 characters are padded to that column; one of 28 or more gets two blanks, so
    // it never runs into its summary.
    if (head.size() < 28)
      head.resize(28, ' ');
    else
      head += "  ";
    text += "  " + head + d.summary + "\n";
  }
  return text + "\nThe manual page poprange-board(8) says more.\n";
}

}  // namespace poprange::board
