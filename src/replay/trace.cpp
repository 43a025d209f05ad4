#include "replay/trace.hpp"

#include "files/path_text.hpp"
#include "files/replacement.hpp"
#include "poprange/version.hpp"
#include "replay/crc32.hpp"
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

uint32_t PictureCrc(const ScreenImage& picture) {
  return Crc32(0, picture.Bytes() + kScreenPixelOffset, kScreenPixels);
}

namespace {

// A line under way in a formatter's buffer. The formatter keeps the state, so
// each part of a frame line can be written by a function of its own.
struct Line {
  std::span<char> buffer;
  std::size_t& used;
  bool& first;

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
    // Straight into the line when there is room for the widest number, as
    // there nearly always is: a busy frame's line holds some 800 of them.
    if (buffer.size() - 1 - used >= 24) {
      const auto [end, ec] = std::to_chars(buffer.data() + used, buffer.data() + used + 24, value);
      (void)ec;
      used = static_cast<std::size_t>(end - buffer.data());
      return;
    }
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }

  void Real(double value) {
    // The shortest text that reads back as the same double.
    if (!std::isfinite(value)) {
      Put("null");
      return;
    }
    char digits[32];
    Put(RealText(value, digits));
  }

  void Key(const char* name) {
    if (!first) Put(',');
    first = false;
    Put('"');
    Put(name);
    Put("\":");
  }

  void List(std::initializer_list<long long> values) {
    Put('[');
    bool firstValue = true;
    for (long long v : values) {
      if (!firstValue) Put(',');
      firstValue = false;
      Int(v);
    }
    Put(']');
  }
};

// What the frame read: the mouse, a key, the clock (the drawing's reading,
// then the time test's); and the seconds left it drew.
void PutInputs(Line& line, const FrameInputs& in, int16_t secondsLeft) {
  line.Key("mouse");
  line.List({in.mouse.x, in.mouse.y, in.mouse.left ? 1 : 0, in.mouse.right ? 1 : 0});
  line.Key("key");
  if (in.key) {
    line.Int(*in.key);
  } else {
    line.Put("null");
  }
  line.Key("clockDraw");
  line.Real(in.clocks > 0 ? in.clock[0] : 0);
  line.Key("clockTest");
  line.Real(in.clocks > 1 ? in.clock[1] : 0);
  line.Key("secondsLeft");
  line.Int(secondsLeft);
}

// The player's side of the game: score, shells, the gun and the panels.
void PutPlayer(Line& line, const GameState& s, const std::array<int16_t, kAmmoSlots>& ammoSlots) {
  line.Key("score");
  line.Int(s.score);
  line.Key("multiplier");
  line.Int(s.multiplier);
  line.Key("ammo");
  line.Int(s.ammo);
  line.Key("ammoSlots");
  line.Put('[');
  for (std::size_t i = 0; i < ammoSlots.size(); ++i) {
    if (i > 0) line.Put(',');
    line.Int(ammoSlots[i]);
  }
  line.Put(']');
  line.Key("recoil");
  line.List({s.recoilFrame, s.recoilReturning ? 1 : 0, s.shotInProgress ? 1 : 0});
  line.Key("ammoPanel");
  line.List({s.ammoPanelX, s.ammoPanelY, s.ammoPanelTargetX, s.ammoPanelTargetY});
  line.Key("scorePanel");
  line.List({s.scorePanelX, s.scorePanelY, s.scorePanelTargetX, s.scorePanelTargetY});
  line.Key("frameToggle");
  line.Int(s.frameToggle);
}

// A count outside its table (a damaged state) still gives a line that parses.
int Rows(int16_t count) { return count < 0 ? 0 : std::min<int>(count, static_cast<int>(kTableSize)); }

void PutTables(Line& line, const Context& ctx) {
  line.Key("targets");
  line.Put('[');
  const int targets = Rows(ctx.state.targetCount);
  for (int i = 0; i < targets; ++i) {
    const TargetRecord& t = ctx.targets[static_cast<std::size_t>(i)];
    if (i > 0) line.Put(',');
    line.List({t.x, t.y, t.frame, static_cast<int16_t>(t.state), t.liftSpeed, t.frameStep});
  }
  line.Put(']');
  line.Key("sparks");
  line.Put('[');
  const int sparks = Rows(ctx.state.sparkCount);
  for (int i = 0; i < sparks; ++i) {
    const SparkRecord& k = ctx.sparks[static_cast<std::size_t>(i)];
    if (i > 0) line.Put(',');
    line.List({k.x, k.y, k.dx, k.dy, k.image, static_cast<int16_t>(k.life)});
  }
  line.Put(']');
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
    std::size_t end = r + 1;
    while (end < marks.row.size() && marks.row[end] > marksSeen_) ++end;
    const std::size_t at = r * kRow, size = (end - r) * kRow;
    backdropCrc_ ^= Crc32Change(backdropSeen_.data() + at, pixels + at, size, kScreenPixels - at - size);
    std::memcpy(backdropSeen_.data() + at, pixels + at, size);
    r = end;
  }
  marksSeen_ = marks.count;
  return backdropCrc_;
}

std::string_view TraceFormatter::Frame(const Context& ctx, uint64_t frame) {
  used_ = 0;
  first_ = true;
  Line line{buffer_, used_, first_};
  line.Put('{');
  line.Key("frame");
  line.Int(static_cast<long long>(frame));
  PutInputs(line, ctx.machine.FrameRead(), ctx.state.secondsLeft);
  PutPlayer(line, ctx.state, ctx.ammoSlots);
  PutTables(line, ctx);
  line.Key("screenCrc");
  line.Int(PictureCrc(ctx.offScreen));
  line.Key("backdropCrc");
  line.Int(BackdropCrc(ctx));
  return Finish();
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
