#include "files/console.hpp"

#include <cstdio>
#include <string>

namespace poprange {

void WriteErrorLine(std::string_view message) {
  std::string out;
  out.reserve(message.size() + 1);
  for (const char c : message) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u != 127) {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
      out += escaped;
    }
  }
  out += '\n';
  std::fputs(out.c_str(), stderr);
}

}  // namespace poprange
