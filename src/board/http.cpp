/*
 * Builds plain answers and converts text between the forms a web request and its answer use:
 * escaped for HTML or JSON, decoded from a URL, or read as a number. The functions keep no state,
 * and the two that read a client's text return nothing for bad input rather than a guess.
 */
#include "board/http.hpp"

#include <array>
#include <cstdint>

#include "platform/pc_text.hpp"

namespace poprange::board {

Response Plain(int status, std::string text) {
  Response r;
  r.status = status;
  r.body = std::move(text);
  if (r.body.empty() || r.body.back() != '\n') r.body += '\n';
  return r;
}

Response Json(int status, std::string json) {
  Response r;
  r.status = status;
  r.type = "application/json";
  r.body = std::move(json);
  r.body += '\n';
  return r;
}

std::string HtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    // Unsigned, so that UTF-8 bytes from 128 up do not compare as negative numbers below 32 and
    // get escaped one by one.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 32 || c == '<' || c == '>' || c == '&' || u == 127) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string NameAsUtf8(std::string_view cp437) { return PcToUtf8(cp437); }

std::optional<std::string> UrlDecoded(std::string_view text, bool plusIsBlank) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Both digits must be there: "%41" gives 4 * 16 + 1 = 65, the letter A, while "%4" at the
      // end is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += plusIsBlank && text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

std::optional<int64_t> WholeNumber(std::string_view text, int64_t most) {
  // Eighteen digits always fit an int64_t, so the sum below cannot overflow. Leading zeros count
  // towards the eighteen.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > most) return std::nullopt;
  return n;
}

}  // namespace poprange::board
