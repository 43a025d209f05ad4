// Text as a JSON string, for traces and --verify's answer. Well-formed
// UTF-8 (a path, a theme) is written as it is; quotes, backslashes and
// control bytes are escaped; and each byte that is not part of well-formed
// UTF-8 (a path in another code page) is written as \udcXX, XX the byte, the
// lone low surrogate Python's "surrogateescape" reads back as that byte.
// Names are the PC's bytes: they come here through PcToUtf8.
#pragma once

#include <string>
#include <string_view>

#include "platform/pc_text.hpp"

namespace poprange {

// Hands put the string's pieces (a char or a std::string_view at a time),
// quotes included, so that a caller with a buffer of its own allocates
// nothing.
template <typename Put>
void PutJsonText(std::string_view text, Put&& put) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto escaped = [&put](std::string_view prefix, unsigned u) {
    put(prefix);
    put(kHex[u >> 4]);
    put(kHex[u & 15]);
  };
  put('"');
  while (!text.empty()) {
    const char c = text.front();
    const auto u = static_cast<unsigned char>(c);
    std::size_t used = 1;
    if (c == '"' || c == '\\') {
      put('\\');
      put(c);
    } else if (u < 32 || u == 127) {
      escaped("\\u00", u);
    } else if (u < 128) {
      put(c);
    } else if (const std::size_t n = Utf8SequenceLength(text); n > 0) {
      put(text.substr(0, n));
      used = n;
    } else {
      escaped("\\udc", u);
    }
    text.remove_prefix(used);
  }
  put('"');
}

inline std::string JsonText(std::string_view text) {
  std::string out;
  PutJsonText(text, [&out](auto piece) { out += piece; });
  return out;
}

}  // namespace poprange
