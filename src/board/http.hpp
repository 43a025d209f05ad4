// A request as the board reads it, once the server has bounded it, and the
// answer it gives: plain values, so that the board's answers are tested
// without a socket.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace poprange::board {

struct Request {
  std::string method;                          // "GET", "POST", ...
  std::string path;                            // decoded, without the query
  std::map<std::string, std::string> query;    // decoded arguments
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string client;  // the address the answer goes to
};

struct Response {
  int status = 200;
  std::string type = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

Response Plain(int status, std::string text);
Response Json(int status, std::string json);

// Text for HTML: the five characters that mean something there escaped.
std::string HtmlText(std::string_view text);
// Text as a JSON string with its quotes; UTF-8 passes, control characters
// and the characters that could end a script element are escaped.
std::string JsonString(std::string_view text);
// A name the game keeps (code page 437 bytes) as UTF-8.
std::string NameAsUtf8(std::string_view cp437);

// "%41" and "+" as a query string means them; nothing for a broken escape.
std::optional<std::string> UrlDecoded(std::string_view text, bool plusIsBlank);
// The number a whole text spells (decimal digits only, no sign), within most.
std::optional<int64_t> WholeNumber(std::string_view text, int64_t most);

}  // namespace poprange::board
