#include "platform/files.hpp"

#include <fstream>
#include <system_error>

namespace poprange {

std::string ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    // Nothing was made, so there is nothing to remove.
    if (!out) return temp.string() + " cannot be created beside it";
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    const bool written = static_cast<bool>(out);
    out.close();
    if (!written || out.fail()) {
      std::filesystem::remove(temp, ec);
      return "writing " + temp.string() + " failed";
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    const std::string why = ec.message();
    std::filesystem::remove(temp, ec);
    return temp.string() + " cannot replace it (" + why + ")";
  }
  return {};
}

}  // namespace poprange
