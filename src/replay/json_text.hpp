// Text as a JSON string, for traces and --verify's answer: quotes and
// backslashes escaped, and anything outside printable ASCII as \u00XX, so
// that a line stays plain ASCII whatever a theme name or a path held.
#pragma once

#include <string>
#include <string_view>

namespace poprange {

// Hands put the string's pieces (a char or a std::string_view at a time),
// quotes included, so that a caller with a buffer of its own allocates
// nothing.
template <typename Put>
void PutJsonText(std::string_view text, Put&& put) {
  static constexpr char kHex[] = "0123456789abcdef";
  put('"');
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      put('\\');
      put(c);
    } else if (u < 32 || u >= 127) {
      put(std::string_view("\\u00"));
      put(kHex[u >> 4]);
      put(kHex[u & 15]);
    } else {
      put(c);
    }
  }
  put('"');
}

inline std::string JsonText(std::string_view text) {
  std::string out;
  PutJsonText(text, [&out](auto piece) { out += piece; });
  return out;
}

}  // namespace poprange
