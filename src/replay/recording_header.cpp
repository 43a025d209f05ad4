#include "replay/recording_header.hpp"

namespace poprange {

namespace {

constexpr std::size_t kMaxVersion = 40;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits off the first blank-separated word, and the blanks after it.
std::string_view NextWord(std::string_view& s) {
  std::size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  const std::string_view word = s.substr(0, end);
  while (end < s.size() && IsBlank(s[end])) ++end;
  s.remove_prefix(end);
  return word;
}

bool IsVersion(std::string_view word) {
  if (word.empty() || word.size() > kMaxVersion) return false;
  for (char c : word) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && c != '.' && c != '-' && c != '+') return false;
  }
  return true;
}

HeaderLineResult Bad(std::string message) { return {HeaderLineResult::Kind::Bad, std::move(message)}; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

HeaderLineResult ParseHeaderLine(std::string_view line, RecordingHeader& header) {
  std::string_view rest = line;
  const std::string_view first = NextWord(rest);
  const std::string_view value = NextWord(rest);
  if (first == "version") {
    if (!IsVersion(value) || !rest.empty())
      return Bad("\"version\" takes one word of letters, digits, '.', '-' and '+'");
    if (header.version) return Bad("the version is stated twice");
    header.version = std::string(value);
    return {HeaderLineResult::Kind::Read, {}};
  }
  if (first == "sheet") {
    const std::optional<Sha256Digest> digest = ParseSha256Hex(value);
    if (!digest || !rest.empty()) return Bad("\"sheet\" takes the sheet's SHA-256, 64 hex digits");
    if (header.sheet) return Bad("the sheet is stated twice");
    header.sheet = digest;
    return {HeaderLineResult::Kind::Read, {}};
  }
  return {};
}

HeaderParse ReadRecordingHeader(std::string_view script) {
  HeaderParse result;
  int number = 0;
  while (!script.empty()) {
    ++number;
    const std::size_t end = script.find('\n');
    const std::string_view line = Trim(script.substr(0, end));
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    HeaderLineResult r = ParseHeaderLine(line, result.header);
    if (r.kind == HeaderLineResult::Kind::Bad) {
      result.errorLine = number;
      result.message = std::move(r.message);
      return result;
    }
  }
  return result;
}

std::string FormatHeaderLines(const RecordingHeader& header) {
  std::string out;
  if (header.version) out += "version " + *header.version + "\n";
  if (header.sheet) out += "sheet " + Sha256Hex(*header.sheet) + "\n";
  return out;
}

std::string SheetMismatch(const RecordingHeader& header, const Sha256Digest& sheet) {
  if (!header.sheet || *header.sheet == sheet) return {};
  return "the recording was played on another sheet (SHA-256 " + Sha256Hex(*header.sheet) + "), not on this one (" +
         Sha256Hex(sheet) + ")";
}

}  // namespace poprange
