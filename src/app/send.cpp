/*
 * Turns the address the player typed into the board's API addresses, posts a recording or a
 * request for a seed through the BoardPost it is handed, and makes the answer into a line for the
 * player or into options. Both commands go through BoardGamesUrl first, so nothing is posted for
 * an address it refuses. The board's JSON is not parsed in full: Field picks single values out as
 * text, and its callers decide what an empty or null one means.
 */
#include "app/send.hpp"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "files/console.hpp"
#include "files/path_text.hpp"
#include "script/script_header.hpp"

namespace poprange {

namespace {

// One field of the board's flat JSON answer, as its text: a number, or a
// string without its quotes (its escapes left as they are).
std::string Field(const std::string& json, const std::string& name) {
  // The quotes and the colon are part of what is searched for, so the colon must follow the name
  // directly. From {"place":3,"fps":60} the name place gives 3; a name that is not there gives an
  // empty string.
  const std::string key = "\"" + name + "\":";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return {};
  std::size_t from = at + key.size();
  if (from < json.size() && json[from] == '"') {
    // An escape is stepped over as two characters, so an escaped quote does not end the string. A
    // backslash at the very end can carry end past the text, hence the min below.
    std::size_t end = from + 1;
    while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
    return json.substr(from + 1, std::min(end, json.size()) - from - 1);
  }
  // Without quotes the value runs to the next comma or brace, so a JSON null comes back as the
  // text null.
  return json.substr(from, json.find_first_of(",}", from) - from);
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

bool ReadGivenSeed(const std::string& answer, Options& options) {
  const std::string seed = Field(answer, "seed"), token = Field(answer, "token");
  uint32_t n = 0;
  // The whole text has to be a number that fits 32 bits: 12x stops short of the end and 4294967296
  // is out of range, and both are refused.
  const auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), n);
  if (seed.empty() || ec != std::errc() || end != seed.data() + seed.size() || token.empty() ||
      token.size() > kMaxSeedToken || !token.starts_with(seed + "."))
    return false;
  for (char c : token)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') return false;
  // Options change only from here on, after every check, so a refused answer leaves them as they
  // were.
  options.seed = n;
  options.seedToken = token;
  return true;
}

std::string BoardGamesUrl(std::string_view url) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) return {};
  std::string games(url);
  if (games.ends_with("/api/games")) return games;
  while (games.ends_with('/')) games.pop_back();
  return games + "/api/games";
}

std::string BoardAnswerLine(const std::string& file, const std::string& url, long status, const std::string& body) {
  std::string line = file + ": ";
  const std::string id = Field(body, "id"), place = Field(body, "place");
  // Counts on url ending in /api/games, as BoardGamesUrl makes it, and cuts that off to show the
  // board's own address.
  const std::string board = url.substr(0, url.size() - std::string_view("/api/games").size()) + "/";
  if ((status == 201 || status == 200) && !id.empty()) {
    line += status == 201 ? "on the board" : "on the board already";
    line += place.empty() || place == "null" ? ", not ranked (played at " + Field(body, "fps") + " frames a second)"
                                             : " at place " + place;
    line += " of " + Field(body, "theme") + " (game " + id + "): " + board;
  } else if (status == 422 && body.starts_with("{")) {
    const std::string frame = Field(body, "frame");
    line += "refused" + (frame.empty() || frame == "null" ? std::string() : " at frame " + frame) + ": " +
            Field(body, "reason");
  } else {
    line += "the board answered " + std::to_string(status) + ": " + FirstLine(body);
  }
  return Printable(line) + "\n";
}

namespace {

// A recording is at most 1 MB as text.
constexpr std::size_t kMostRecording = 1024 * 1024;

}  // namespace

int RunSend(const Options& options, BoardPost post) {
  const std::string file = PathText(options.sendFile);
  const std::string url = BoardGamesUrl(options.sendUrl);
  if (url.empty()) {
    WriteErrorLine("poprange: --send takes the board's address, http://... or https://..., not \"" +
                   Printable(options.sendUrl) + "\"");
    return kExitBadInput;
  }
  std::ifstream in(options.sendFile, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  const std::string recording = read.str();
  if (!in || recording.empty() || recording.size() > kMostRecording) {
    WriteErrorLine("poprange: " + file +
                   (recording.size() > kMostRecording ? " is over 1 MB: no recording is" : " cannot be read"));
    return kExitBadInput;
  }
  const BoardReply reply = post(url, recording, 60);
  if (!reply.answered) {
    WriteErrorLine("poprange: " + file + " was not sent to " + Printable(url) + ": " + reply.why);
    return kExitFailed;
  }
  std::fputs(BoardAnswerLine(file, url, reply.status, reply.body).c_str(), stdout);
  // The answer is printed either way; only the status tells a script whether the board has the
  // game.
  return reply.status == 200 || reply.status == 201 ? kExitOk : kExitFailed;
}

std::optional<int> TakeBoardSeed(Options& options, BoardPost post) {
  std::string url = BoardGamesUrl(options.boardUrl);
  if (url.empty()) {
    WriteErrorLine("poprange: --board takes the board's address, http://... or https://..., not \"" +
                   Printable(options.boardUrl) + "\"");
    return kExitBadInput;
  }
  // Swaps the last word of the path: /api/games becomes /api/seeds.
  url = url.substr(0, url.size() - std::string_view("games").size()) + "seeds";
  const BoardReply reply = post(url, {}, 30);
  if (!reply.answered) {
    WriteErrorLine("poprange: the board at " + Printable(url) + " gave no seed: " + reply.why);
    return kExitFailed;
  }
  if (reply.status != 201 || !ReadGivenSeed(reply.body, options)) {
    WriteErrorLine("poprange: the board at " + Printable(url) + " gave no seed: it answered " +
                   std::to_string(reply.status) + ": " + Printable(FirstLine(reply.body)));
    return kExitFailed;
  }
  // No status means the run goes on, with the seed now in options.
  return std::nullopt;
}

}  // namespace poprange
