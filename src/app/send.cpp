#include "app/send.hpp"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "files/console.hpp"
#include "files/path_text.hpp"
#include "script/script_header.hpp"

#ifdef POPRANGE_HAVE_CURL
#include <curl/curl.h>
#endif

namespace poprange {

namespace {

// One field of the board's flat JSON answer, as its text: a number, or a
// string without its quotes (its escapes left as they are).
std::string Field(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return {};
  std::size_t from = at + key.size();
  if (from < json.size() && json[from] == '"') {
    std::size_t end = from + 1;
    while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
    return json.substr(from + 1, std::min(end, json.size()) - from - 1);
  }
  return json.substr(from, json.find_first_of(",}", from) - from);
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

bool ReadGivenSeed(const std::string& answer, Options& options) {
  const std::string seed = Field(answer, "seed"), token = Field(answer, "token");
  uint32_t n = 0;
  const auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), n);
  if (seed.empty() || ec != std::errc() || end != seed.data() + seed.size() || token.empty() ||
      token.size() > kMaxSeedToken || !token.starts_with(seed + "."))
    return false;
  for (char c : token)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') return false;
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

#ifdef POPRANGE_HAVE_CURL

namespace {

// A recording is at most 1 MB as text; a board's answer a few hundred bytes.
constexpr std::size_t kMostRecording = 1024 * 1024, kMostAnswer = 64 * 1024;

size_t Collect(char* bytes, size_t size, size_t count, void* into) {
  auto& answer = *static_cast<std::string*>(into);
  if (answer.size() + size * count > kMostAnswer) return 0;  // no answer a board gives is this long
  answer.append(bytes, size * count);
  return size * count;
}

}  // namespace

int RunSend(const Options& options) {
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
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    WriteErrorLine("poprange: --send cannot start its HTTP client");
    return kExitFailed;
  }
  std::string answer;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, recording.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(recording.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "poprange");
  const CURLcode sent = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (sent != CURLE_OK) {
    WriteErrorLine("poprange: " + file + " was not sent to " + Printable(url) + ": " + curl_easy_strerror(sent));
    return kExitFailed;
  }
  std::fputs(BoardAnswerLine(file, url, status, answer).c_str(), stdout);
  return status == 200 || status == 201 ? kExitOk : kExitFailed;
}

std::optional<int> TakeBoardSeed(Options& options) {
  std::string url = BoardGamesUrl(options.boardUrl);
  if (url.empty()) {
    WriteErrorLine("poprange: --board takes the board's address, http://... or https://..., not \"" +
                   Printable(options.boardUrl) + "\"");
    return kExitBadInput;
  }
  url = url.substr(0, url.size() - std::string_view("games").size()) + "seeds";
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    WriteErrorLine("poprange: --board cannot start its HTTP client");
    return kExitFailed;
  }
  std::string answer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "poprange");
  const CURLcode asked = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (asked != CURLE_OK) {
    WriteErrorLine("poprange: the board at " + Printable(url) + " gave no seed: " + curl_easy_strerror(asked));
    return kExitFailed;
  }
  if (status != 201 || !ReadGivenSeed(answer, options)) {
    WriteErrorLine("poprange: the board at " + Printable(url) + " gave no seed: it answered " + std::to_string(status) +
                   ": " + Printable(FirstLine(answer)));
    return kExitFailed;
  }
  return std::nullopt;
}

#else

std::optional<int> TakeBoardSeed(Options&) {
  WriteErrorLine("poprange: --board is not in this build (it was built without an HTTP client)");
  return kExitBadInput;
}

int RunSend(const Options&) {
  WriteErrorLine("poprange: --send is not in this build (it was built without an HTTP client)");
  return kExitBadInput;
}

#endif

}  // namespace poprange
