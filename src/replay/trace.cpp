#include "replay/trace.hpp"

#include "facts/crc32.hpp"
#include "files/path_text.hpp"
#include "files/replacement.hpp"
#include "poprange/version.hpp"
#include "replay/json_text.hpp"
#include "script/script.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <span>
#include <system_error>

namespace poprange {

// Whatever lies before kScreenPixelOffset stays out of the sum, so two pictures with equal pixels
// have equal CRCs.
uint32_t PictureCrc(const ScreenImage& picture) {
  return Crc32(0, picture.Bytes() + kScreenPixelOffset, kScreenPixels);
}

uint32_t ScreenCrc(const Context& ctx) {
  const ShownCrc& shown = ctx.shownCrc;
  if (shown.wanted && shown.afterFrames != 0 && shown.afterFrames == ctx.machine.FramesShown()) return shown.value;
  return PictureCrc(ctx.offScreen);
}

namespace {

// The header under way in a formatter's buffer, room tested at every byte:
// it holds the theme's name, as long as anybody typed it.
struct Line {
  std::span<char> buffer;
  // References, so a Line made for a single call still moves the formatter's position on.
  std::size_t& used;
  bool& first;

  // Both Puts leave used at least one below the buffer's size, so the unsigned subtraction for the
  // room cannot wrap.
  void Put(std::string_view text) {
    // Never past the end; the buffer is sized so that this cannot cut a line.
    const std::size_t room = buffer.size() - 1 - used;
    const std::size_t n = text.size() < room ? text.size() : room;
    text.copy(buffer.data() + used, n);
    used += n;
  }

  void Put(char c) {
    if (used + 1 < buffer.size()) buffer[used++] = c;
  }

  void Int(long long value) {
    // A 64-bit value needs at most 20 characters with its sign, so to_chars cannot run out of room
    // and its error code can be ignored.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }

  void Real(double value) {
    // The shortest text that reads back as the same double.
    if (!std::isfinite(value)) {
      // JSON has no way to write NaN or infinity.
      Put("null");
      return;
    }
    char digits[32];
    Put(RealText(value, digits));
  }

  // The name goes out without escaping, so it must hold no quote, backslash or control character.
  void Key(const char* name) {
    if (!first) Put(',');
    first = false;
    Put('"');
    Put(name);
    Put("\":");
  }
};

// A frame's line written with no test of room at each byte: the buffer
// holds the longest line a frame can make (kLongestFrameLine), and a busy
// frame's line holds some 800 numbers, nearly all of them small.
class FrameText {
 public:
  explicit FrameText(char* at) : at_(at) {}
  char* End() const { return at_; }

  template <std::size_t N>
  void Text(const char (&text)[N]) {
    std::memcpy(at_, text, N - 1);
    at_ += N - 1;
  }
  void Char(char c) { *at_++ = c; }

  void Int(long long value) {
    if (value > -100'000 && value < 100'000) return Small(static_cast<int>(value));
    at_ = std::to_chars(at_, at_ + kWidestInt, value).ptr;
  }

  void Real(double value) {
    // The shortest text that reads back as the same double.
    if (!std::isfinite(value)) return Text("null");
    char digits[32];
    const std::string_view text = RealText(value, digits);
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }

  // [a,b,...]
  template <typename... Values>
  void List(Values... values) {
    Char('[');
    bool first = true;
    ((first ? void(first = false) : Char(','), Int(values)), ...);
    Char(']');
  }

 private:
  static constexpr int kWidestInt = 20;  // a 64-bit number with its sign

  // Below 100,000 either way: the digits two at a time.
  void Small(int value) {
    auto u = static_cast<unsigned>(value);
    if (value < 0) {
      Char('-');
      u = 0u - u;
    }
    if (u < 10) return Char(static_cast<char>('0' + u));
    if (u < 100) return Pair(u);
    if (u < 1000) {
      Char(static_cast<char>('0' + u / 100));
      return Pair(u % 100);
    }
    if (u >= 10'000) {
      Char(static_cast<char>('0' + u / 10'000));
      u %= 10'000;
    }
    Pair(u / 100);
    Pair(u % 100);
  }

  void Pair(unsigned n) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::memcpy(at_, kPairs + 2 * n, 2);
    at_ += 2;
  }

  char* at_;
};

// The longest frame line: full tables with every number at its widest
// (keys and brackets over-counted), the frame number, a key code and two
// readings at theirs.
constexpr std::size_t kLongestFrameLine = 2 * kTableSize * (6 * 7 + 3) + 64 * 8 + 3 * 21 + 2 * 32 + 40 * 7 + 400;

// What the frame read: the mouse, a key, the clock (the drawing's reading,
// then the time test's); and the seconds left it drew.
void PutInputs(FrameText& line, const FrameInputs& in, int16_t secondsLeft) {
  line.Text(",\"mouse\":");
  line.List(in.mouse.x, in.mouse.y, in.mouse.left ? 1 : 0, in.mouse.right ? 1 : 0);
  line.Text(",\"key\":");
  if (in.key) {
    line.Int(*in.key);
  } else {
    line.Text("null");
  }
  line.Text(",\"clockDraw\":");
  line.Real(in.clocks > 0 ? in.clock[0] : 0);
  line.Text(",\"clockTest\":");
  line.Real(in.clocks > 1 ? in.clock[1] : 0);
  line.Text(",\"secondsLeft\":");
  line.Int(secondsLeft);
}

// The player's side of the game: score, shells, the gun and the panels.
void PutPlayer(FrameText& line, const GameState& s, const std::array<int16_t, kAmmoSlots>& ammoSlots) {
  line.Text(",\"score\":");
  line.Int(s.score);
  line.Text(",\"multiplier\":");
  line.Int(s.multiplier);
  line.Text(",\"ammo\":");
  line.Int(s.ammo);
  line.Text(",\"ammoSlots\":[");
  for (std::size_t i = 0; i < ammoSlots.size(); ++i) {
    if (i > 0) line.Char(',');
    line.Int(ammoSlots[i]);
  }
  line.Text("],\"recoil\":");
  line.List(s.recoilFrame, s.recoilReturning ? 1 : 0, s.shotInProgress ? 1 : 0);
  line.Text(",\"ammoPanel\":");
  line.List(s.ammoPanelX, s.ammoPanelY, s.ammoPanelTargetX, s.ammoPanelTargetY);
  line.Text(",\"scorePanel\":");
  line.List(s.scorePanelX, s.scorePanelY, s.scorePanelTargetX, s.scorePanelTargetY);
  line.Text(",\"frameToggle\":");
  line.Int(s.frameToggle);
}

// A count outside its table (a damaged state) still gives a line that parses.
int Rows(int16_t count) { return count < 0 ? 0 : std::min<int>(count, static_cast<int>(kTableSize)); }

void PutTables(FrameText& line, const Context& ctx) {
  line.Text(",\"targets\":[");
  const int targets = Rows(ctx.state.targetCount);
  for (int i = 0; i < targets; ++i) {
    const TargetRecord& t = ctx.targets[static_cast<std::size_t>(i)];
    if (i > 0) line.Char(',');
    line.List(t.x, t.y, t.frame, static_cast<int16_t>(t.state), t.liftSpeed, t.frameStep);
  }
  line.Text("],\"sparks\":[");
  const int sparks = Rows(ctx.state.sparkCount);
  for (int i = 0; i < sparks; ++i) {
    const SparkRecord& k = ctx.sparks[static_cast<std::size_t>(i)];
    if (i > 0) line.Char(',');
    line.List(k.x, k.y, k.dx, k.dy, k.image, static_cast<int16_t>(k.life));
  }
  line.Char(']');
}

}  // namespace

void TraceFormatter::Put(std::string_view text) { Line{buffer_, used_, first_}.Put(text); }
void TraceFormatter::Put(char c) { Line{buffer_, used_, first_}.Put(c); }
void TraceFormatter::Int(long long value) { Line{buffer_, used_, first_}.Int(value); }
void TraceFormatter::Real(double value) { Line{buffer_, used_, first_}.Real(value); }
void TraceFormatter::Key(const char* name) { Line{buffer_, used_, first_}.Key(name); }

std::string_view TraceFormatter::Finish() {
  Put('}');
  Put('\n');
  return std::string_view(buffer_.data(), used_);
}

std::string_view TraceFormatter::Header(const Context& ctx, double startTime) {
  used_ = 0;
  first_ = true;
  Put('{');
  Key("trace");
  Int(kTraceFormat);
  Key("version");
  // The version is joined to its quotes as a string literal at compile time and is not escaped,
  // unlike the theme name.
  Put("\"" POPRANGE_VERSION "\"");
  Key("theme");
  PutJsonText(ctx.themeName, [this](auto piece) { Put(piece); });
  Key("seed");
  Int(ctx.random.SeedValue());
  Key("startTime");
  if (startTime < 0) {
    Put("null");
  } else {
    Real(startTime);
  }
  return Finish();
}

uint32_t TraceFormatter::BackdropCrc(const Context& ctx) {
  const uint8_t* pixels = ctx.backdrop.Bytes() + kScreenPixelOffset;
  const BackdropMarks& marks = ctx.backdropMarks;
  if (!backdropKnown_) {
    std::memcpy(backdropSeen_.data(), pixels, kScreenPixels);
    backdropCrc_ = PictureCrc(ctx.backdrop);
    marksSeen_ = marks.count;
    backdropKnown_ = true;
    return backdropCrc_;
  }
  if (marks.count == marksSeen_) return backdropCrc_;
  constexpr auto kRow = static_cast<std::size_t>(kScreenWidth);
  for (std::size_t r = 0; r < marks.row.size();) {
    if (marks.row[r] <= marksSeen_) {
      ++r;
      continue;
    }
    // A run goes on across a few rows no mark touched: hashing them (their
    // change is nothing) costs less than carrying one more change to the end.
    constexpr std::size_t kGap = 8;
    std::size_t end = r + 1;
    for (std::size_t next = end; next < marks.row.size() && next - end < kGap; ++next)
      if (marks.row[next] > marksSeen_) end = next + 1;
    const std::size_t at = r * kRow, size = (end - r) * kRow;
    backdropCrc_ ^= Crc32Change(backdropSeen_.data() + at, pixels + at, size, kScreenPixels - at - size);
    std::memcpy(backdropSeen_.data() + at, pixels + at, size);
    r = end;
  }
  marksSeen_ = marks.count;
  return backdropCrc_;
}

std::string_view TraceFormatter::Frame(const Context& ctx, uint64_t frame) {
  static_assert(std::tuple_size_v<decltype(buffer_)> >= kLongestFrameLine);
  FrameText line(buffer_.data());
  line.Text("{\"frame\":");
  line.Int(static_cast<long long>(frame));
  PutInputs(line, ctx.machine.FrameRead(), ctx.state.secondsLeft);
  PutPlayer(line, ctx.state, ctx.ammoSlots);
  PutTables(line, ctx);
  line.Text(",\"screenCrc\":");
  line.Int(ScreenCrc(ctx));
  line.Text(",\"backdropCrc\":");
  line.Int(BackdropCrc(ctx));
  line.Text("}\n");
  used_ = static_cast<std::size_t>(line.End() - buffer_.data());
  return std::string_view(buffer_.data(), used_);
}

bool TraceWriter::Open(const std::filesystem::path& path, std::string& error) {
  if (const FileFault fault = file_.Open(path)) {
    error = "cannot write the trace " + PathText(path) + " (" + fault.why + ")";
    return false;
  }
  return true;
}

void TraceWriter::Header(std::string_view line) {
  file_.Write(line);
  headerWritten_ = true;
}

bool TraceWriter::Close(std::string_view header, std::string& error) {
  if (!file_.IsOpen()) return true;
  if (!headerWritten_) Header(header);
  const FileFault fault = file_.Commit();
  if (fault.kind == FileFault::Kind::Rename) {
    error = "cannot put the trace in place at " + PathText(file_.Path()) + " (" + fault.why + ")";
  } else if (fault) {
    error = "cannot write the trace " + PathText(file_.Path()) + " (the disk may be full)";
  }
  return !fault;
}

}  // namespace poprange
