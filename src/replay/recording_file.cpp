/*
 * Turns a script into a recording's compressed bytes and back, and reads and writes them as files.
 * Writing packs the lines, deflates them and sets the magic, the layout and the script's length in
 * front. Reading sniffs the first bytes, then checks the header, inflates, unpacks and compares
 * the length, stopping at the first stage that fails. Problems are worded to follow the
 * recording's name, and size limits bound what a small file can unpack to.
 */
#include "replay/recording_file.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

#include "files/path_text.hpp"
#include "files/replacement.hpp"
#include "replay/line_packing.hpp"

namespace poprange {

namespace {

constexpr std::string_view kMagic = "poprange recording ";
constexpr std::string_view kLayout = "2\n";  // the layout written (kPackingLayout); 1 is read too
// 19 bytes of magic, 2 of layout and 4 of length; the assertion below fails the build if either
// text changes its size without this sum.
constexpr std::size_t kHeaderBytes = 19 + 2 + 4;
static_assert(kHeaderBytes == kMagic.size() + kLayout.size() + 4);

// With the lines a recording states besides the inputs (script/script_header.hpp).
constexpr std::string_view kKeywords[] = {"seed",    "clock", "step",   "start", "at",    "then",   "end",
                                          "version", "theme", "played", "sheet", "table", "journal"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

RecordingText Failed(std::string_view name, std::string_view problem) {
  RecordingText result;
  result.error = std::string(name) + " " + std::string(problem);
  return result;
}

// Inflates all of in into out, at most limit bytes. Returns the problem.
std::string Inflate(std::string_view in, std::size_t limit, std::string& out) {
  // Zeroed, so that zlib uses its own allocator and starts with no input.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "cannot be read (out of memory)";
  // zlib's next_in is not const by default, but inflate only reads through it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  std::array<char, 64 * 1024> chunk;
  int status = Z_OK;
  std::string problem;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&z, Z_NO_FLUSH);
    out.append(chunk.data(), chunk.size() - z.avail_out);
    // Tested after each chunk, so out passes the limit by at most one chunk of 64 KB before the
    // loop stops, however much the stream would still give.
    if (out.size() > limit) {
      problem = "is too large: it unpacks to more than " + std::to_string(limit >> 20) + " MB";
    } else if (status == Z_BUF_ERROR || (status == Z_OK && z.avail_in == 0 && z.avail_out != 0)) {
      // With the input used up and room left in the chunk, zlib is waiting for bytes that are not
      // there. If the chunk was filled instead, the loop goes round once more, since zlib may
      // still hold output; when it holds none, that call returns Z_BUF_ERROR and ends up here too.
      problem = "is cut short";
    } else if (status != Z_OK && status != Z_STREAM_END) {
      // zlib's own words ("invalid distance too far back") say nothing to a player.
      problem = "is damaged: its packed games cannot be unpacked";
    } else if (status == Z_STREAM_END && z.avail_in != 0) {
      // The loop also ends at Z_STREAM_END by itself, so leftover input has to be noticed in this
      // pass.
      problem = "is damaged: it has bytes after its end";
    }
    if (!problem.empty()) break;
  }
  inflateEnd(&z);
  return problem;
}

RecordingText DecodeCompressed(std::string_view bytes, std::string_view name, std::size_t most) {
  // SniffRecording takes a mere beginning of the magic for a compressed recording, so short input
  // does get here. Past this test the fixed offsets below are within bytes.
  if (bytes.size() < kHeaderBytes) return Failed(name, "is cut short");
  const std::string_view layout = bytes.substr(kMagic.size(), kLayout.size());
  // One digit and a line end: "3\n" gives 3 and is called a later layout, while "x\n" or "12"
  // gives 0 and is called damaged.
  const int number = layout[1] == '\n' && layout[0] >= '1' && layout[0] <= '9' ? layout[0] - '0' : 0;
  if (number < 1 || number > kPackingLayout) {
    const bool later = number > kPackingLayout;
    return Failed(name, later ? "is a recording of a later layout than this version of poprange reads"
                              : "is damaged: its first line is not a recording's");
  }
  uint32_t length = 0;
  // The lowest byte comes first: 10 27 00 00 in hex gives 0x2710, which is 10,000. The cast to
  // uint8_t keeps a byte of 0x80 or more from being sign-extended where char is signed.
  for (std::size_t i = 0; i < 4; ++i) length |= uint32_t{static_cast<uint8_t>(bytes[kHeaderBytes - 4 + i])} << (8 * i);
  const std::string tooLarge = "is too large: it unpacks to more than " + std::to_string(most >> 20) + " MB";
  // A length stated past the limit is refused before anything is inflated. The stated length is
  // not relied on for the limit: the inflating and the unpacking are each held to most as well.
  if (length > most) return Failed(name, tooLarge);

  std::string packed;
  const std::string problem = Inflate(bytes.substr(kHeaderBytes), most, packed);
  if (!problem.empty()) return Failed(name, problem);
  UnpackedLines lines = UnpackScriptLines(packed, most, number);
  if (lines.problem == UnpackedLines::Problem::TooLarge) return Failed(name, tooLarge);
  if (lines.problem != UnpackedLines::Problem::None) return Failed(name, "is damaged: a packed line cannot be read");
  // Catches a stream that inflates and unpacks without complaint but yields a text of another
  // size.
  if (lines.text.size() != length) return Failed(name, "is damaged: its length is not the one it states");
  RecordingText result;
  result.script = std::move(lines.text);
  result.compressed = true;
  return result;
}

}  // namespace

RecordingKind SniffRecording(std::string_view start) {
  // Compares only as many bytes as both have, so "popr" already counts as compressed; empty input
  // does not, and falls through to Other.
  const std::size_t n = std::min(start.size(), kMagic.size());
  if (n > 0 && start.substr(0, n) == kMagic.substr(0, n)) return RecordingKind::Compressed;
  std::size_t i = 0;
  while (i < start.size() && IsBlank(start[i])) ++i;
  if (i < start.size() && start[i] == '#') return RecordingKind::Plain;
  std::size_t end = i;
  while (end < start.size() && !IsBlank(start[end])) ++end;
  // A keyword must be followed by a blank; one cut off by the end of start is not known.
  if (end == start.size()) return RecordingKind::Other;
  const std::string_view word = start.substr(i, end - i);
  for (std::string_view keyword : kKeywords)
    if (word == keyword) return RecordingKind::Plain;
  return RecordingKind::Other;
}

std::string CompressRecording(std::string_view script) {
  const std::string packed = PackScriptLines(script);
  // compressBound gives the worst case, so the buffer holds whatever compress2 produces. compress2
  // then sets size to the bytes it really used, and the resize below cuts off the rest.
  uLongf size = compressBound(static_cast<uLong>(packed.size()));
  std::string out(kHeaderBytes + size, '\0');
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  std::copy(kLayout.begin(), kLayout.end(), out.begin() + static_cast<std::ptrdiff_t>(kMagic.size()));
  // The length of the script, not of its packed form: DecodeCompressed holds it against the text
  // after unpacking.
  const auto length = static_cast<uint32_t>(script.size());
  for (std::size_t i = 0; i < 4; ++i) out[kHeaderBytes - 4 + i] = static_cast<char>(length >> (8 * i));
  compress2(reinterpret_cast<Bytef*>(out.data() + kHeaderBytes), &size, reinterpret_cast<const Bytef*>(packed.data()),
            static_cast<uLong>(packed.size()), Z_BEST_COMPRESSION);
  out.resize(kHeaderBytes + size);
  return out;
}

std::string RecordingLimitText() { return std::to_string(kMaxRecordingBytes >> 20) + " MB"; }

RecordingText DecodeRecording(std::string_view bytes, std::string_view name, std::size_t most) {
  switch (SniffRecording(bytes)) {
    case RecordingKind::Compressed:
      return DecodeCompressed(bytes, name, most);
    case RecordingKind::Plain: {
      if (bytes.size() > most) return Failed(name, "is too large for a recording");
      RecordingText result;
      result.script = std::string(bytes);
      return result;
    }
    case RecordingKind::Other:
      break;
  }
  return Failed(name, bytes.empty() ? "is empty, not a recording" : "is not a poprange recording");
}

std::string WriteRecording(const std::filesystem::path& file, std::string_view script) {
  if (script.size() > kMaxRecordingBytes)
    return "the recording " + PathText(file) + " is too large to write (over " + RecordingLimitText() + ")";
  const std::string problem = ReplaceFileContents(file, CompressRecording(script));
  if (problem.empty()) return {};
  return "cannot write the recording " + PathText(file) + ": " + problem;
}

RecordingText ReadRecording(const std::filesystem::path& file) {
  const std::string name = PathText(file);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  // The size is asked for first, so an oversized file is refused without being read into memory.
  if (ec) return Failed(name, "cannot be read (" + ec.message() + ")");
  // Deflate shrinks a script by far less than this, so a bigger file is no recording.
  if (size > kMaxRecordingBytes) return Failed(name, "is too large for a recording");
  std::ifstream in(file, std::ios::binary);
  if (!in) return Failed(name, "cannot be read (" + std::generic_category().message(errno) + ")");
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return Failed(name, "cannot be read");
  return DecodeRecording(bytes, name);
}

std::optional<Script> ParseRecording(std::string_view bytes, std::string_view name, std::string& problem) {
  std::string text;
  // Only compressed bytes go through DecodeRecording. Text that SniffRecording would call Other
  // goes to ParseScript as well, whose error names a line, where DecodeRecording would just say it
  // is no recording.
  if (SniffRecording(bytes) == RecordingKind::Compressed) {
    RecordingText unpacked = DecodeRecording(bytes, name);
    if (!unpacked.error.empty()) {
      problem = unpacked.error;
      return std::nullopt;
    }
    text = std::move(unpacked.script);
  } else {
    text = std::string(bytes);
  }
  ScriptParse parse = ParseScript(text);
  if (parse.error) {
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    // A bad last line that lacks its line end was most likely cut off; a
    // file of one bad line was no recording to begin with.
    const bool cut = parse.error->line == lines && lines > 1 && text.back() != '\n';
    problem = std::string(name) + " line " + std::to_string(parse.error->line) + ": " + parse.error->message +
              (cut ? " (the file is cut short there)" : "");
    return std::nullopt;
  }
  return std::move(parse.script);
}

}  // namespace poprange
