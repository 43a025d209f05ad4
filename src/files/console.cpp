/*
 * Makes text fit for a terminal by escaping its control bytes, and writes error lines that way.
 */
#include "files/console.hpp"

#include <cstdio>
#include <string>

namespace poprange {

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the test below.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u != 127) {
      out += c;
    } else {
      // Four characters and the terminator: an escape byte, 27, becomes \x1B.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      out += escaped;
    }
  }
  return out;
}

void WriteErrorLine(std::string_view message) { std::fputs((Printable(message) + "\n").c_str(), stderr); }

}  // namespace poprange
