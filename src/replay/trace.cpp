#include "replay/trace.hpp"
#include "poprange/version.hpp"
#include "script/script.hpp"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <system_error>

namespace poprange {

uint32_t PictureCrc(const ScreenImage& picture) {
  const uLong crc = crc32(0L, Z_NULL, 0);
  return static_cast<uint32_t>(crc32(crc, picture.Bytes() + kScreenPixelOffset, static_cast<uInt>(kScreenPixels)));
}

void TraceFormatter::Put(std::string_view text) {
  // Never past the end; the buffer is sized so that this cannot cut a line.
  const std::size_t room = buffer_.size() - 1 - used_;
  const std::size_t n = text.size() < room ? text.size() : room;
  text.copy(buffer_.data() + used_, n);
  used_ += n;
}

void TraceFormatter::Put(char c) {
  if (used_ + 1 < buffer_.size()) buffer_[used_++] = c;
}

void TraceFormatter::Int(long long value) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;
  Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void TraceFormatter::Real(double value) {
  // The shortest text that reads back as the same double.
  if (!std::isfinite(value)) {
    Put("null");
    return;
  }
  char digits[32];
  Put(RealText(value, digits));
}

void TraceFormatter::Key(const char* name) {
  if (!first_) Put(',');
  first_ = false;
  Put('"');
  Put(name);
  Put("\":");
}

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
  Put('"');
  for (char c : ctx.themeName) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      Put('\\');
      Put(c);
    } else if (u < 32 || u >= 127) {
      // Keeps the line plain ASCII whatever the command line held.
      static constexpr char kHex[] = "0123456789abcdef";
      Put("\\u00");
      Put(kHex[u >> 4]);
      Put(kHex[u & 15]);
    } else {
      Put(c);
    }
  }
  Put('"');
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

std::string_view TraceFormatter::Frame(const Context& ctx, uint64_t frame) {
  const GameState& s = ctx.state;
  const FrameInputs& in = ctx.frameInputs;
  auto list = [this](std::initializer_list<long long> values) {
    Put('[');
    bool first = true;
    for (long long v : values) {
      if (!first) Put(',');
      first = false;
      Int(v);
    }
    Put(']');
  };
  used_ = 0;
  first_ = true;
  Put('{');
  Key("frame");
  Int(static_cast<long long>(frame));
  Key("mouse");
  list({in.mouse.x, in.mouse.y, in.mouse.left ? 1 : 0, in.mouse.right ? 1 : 0});
  Key("key");
  if (in.key) {
    Int(*in.key);
  } else {
    Put("null");
  }
  Key("clockDraw");
  Real(in.clockDraw);
  Key("clockTest");
  Real(in.clockTest);
  Key("secondsLeft");
  Int(in.secondsLeft);
  Key("score");
  Int(s.score);
  Key("multiplier");
  Int(s.multiplier);
  Key("ammo");
  Int(s.ammo);
  Key("ammoSlots");
  Put('[');
  for (std::size_t i = 0; i < ctx.ammoSlots.size(); ++i) {
    if (i > 0) Put(',');
    Int(ctx.ammoSlots[i]);
  }
  Put(']');
  Key("recoil");
  list({s.recoilFrame, s.recoilReturning ? 1 : 0, s.shotInProgress ? 1 : 0});
  Key("ammoPanel");
  list({s.ammoPanelX, s.ammoPanelY, s.ammoPanelTargetX, s.ammoPanelTargetY});
  Key("scorePanel");
  list({s.scorePanelX, s.scorePanelY, s.scorePanelTargetX, s.scorePanelTargetY});
  Key("frameToggle");
  Int(s.frameToggle);
  Key("targets");
  Put('[');
  const int targets = s.targetCount < 0 ? 0 : std::min<int>(s.targetCount, static_cast<int>(kTableSize));
  for (int i = 0; i < targets; ++i) {
    const TargetRecord& t = ctx.targets[static_cast<std::size_t>(i)];
    if (i > 0) Put(',');
    list({t.x, t.y, t.frame, static_cast<int16_t>(t.state), t.liftSpeed, t.frameStep});
  }
  Put(']');
  Key("sparks");
  Put('[');
  const int sparks = s.sparkCount < 0 ? 0 : std::min<int>(s.sparkCount, static_cast<int>(kTableSize));
  for (int i = 0; i < sparks; ++i) {
    const SparkRecord& k = ctx.sparks[static_cast<std::size_t>(i)];
    if (i > 0) Put(',');
    list({k.x, k.y, k.dx, k.dy, k.image, static_cast<int16_t>(k.life)});
  }
  Put(']');
  Key("screenCrc");
  Int(PictureCrc(ctx.offScreen));
  Key("backdropCrc");
  Int(PictureCrc(ctx.backdrop));
  return Finish();
}

bool TraceWriter::Open(const std::filesystem::path& path, std::string& error) {
  if (const FileFault fault = file_.Open(path)) {
    error = "cannot write the trace " + path.string() + " (" + fault.why + ")";
    return false;
  }
  return true;
}

void TraceWriter::Write(std::string_view line) { file_.Write(line); }

void TraceWriter::OnFrame(const Context& ctx, uint64_t frame) {
  if (!headerWritten_) {
    Write(format_.Header(ctx, ctx.state.startTime));
    headerWritten_ = true;
  }
  Write(format_.Frame(ctx, frame));
}

bool TraceWriter::Close(const Context& ctx, std::string& error) {
  if (!file_.IsOpen()) return true;
  if (!headerWritten_) Write(format_.Header(ctx, -1));
  headerWritten_ = true;
  const FileFault fault = file_.Commit();
  if (fault.kind == FileFault::Kind::Rename) {
    error = "cannot put the trace in place at " + file_.Path().string() + " (" + fault.why + ")";
  } else if (fault) {
    error = "cannot write the trace " + file_.Path().string() + " (the disk may be full)";
  }
  return !fault;
}

}  // namespace poprange
