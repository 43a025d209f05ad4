// The trace: every line is JSON with the documented fields, and the numbers
// are what the game held.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "game/targets.hpp"
#include "poprange/version.hpp"
#include "replay/trace.hpp"
#include "startup/test_sheet.hpp"
#include "system/replay/replay_support.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

using replaytest::PlayScript;
using replaytest::ReadLines;

// Just enough JSON to check a trace line strictly: any deviation from the
// grammar fails the parse.
struct Json {
  // A fresh Json is already null, which is why Value leaves the kind alone when it reads "null".
  // Only the field that fits the kind gets filled; the others keep their defaults.
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;
  // The map sorts its members by name, so the written order is kept here for the tests that
  // compare it with the documented one.
  std::vector<std::string> order;  // member names as written

  // Gives nullptr for a name that is not there. Ints reports that as "missing"; a caller that
  // dereferences the result has to know first that the member exists.
  const Json* Get(const std::string& name) const {
    const auto it = members.find(name);
    return it == members.end() ? nullptr : &it->second;
  }
};

// Recursive descent over a view of the text, which must outlive the reader. The methods share the
// cursor i_ and return false at the first deviation; nothing backs up after that, so a failed read
// ends the whole parse.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}
  // Wants one value with nothing but blanks after it: "{} x" fails because the cursor stops at 3
  // of 4. Pass a fresh Json, as values are added to what it holds.
  bool Document(Json& out) {
    if (!Value(out)) return false;
    Blanks();
    return i_ == s_.size();
  }

 private:
  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  // Moves the cursor only on a match, so callers can try one word after another at the same place.
  // Near the end substr gives a shorter piece, which compares unequal.
  bool Literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  // At least one digit is required, which is what rejects "-", "1." and "1e".
  bool Digits() {
    const std::size_t from = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ > from;
  }
  bool Number(Json& out) {
    const std::size_t from = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    // A leading zero stands alone. For "012" the number ends after the 0, and the caller then
    // fails on the 1 it finds in place of a comma, a bracket or the end.
    if (i_ < s_.size() && s_[i_] == '0') {
      ++i_;
    } else if (!Digits()) {
      return false;
    }
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      if (!Digits()) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!Digits()) return false;
    }
    out.kind = Json::Kind::Number;
    // strtod needs a terminated string and a view has no terminator, hence the copy. The grammar
    // was checked above, so the slice is a well-formed number.
    out.number = std::strtod(std::string(s_.substr(from, i_ - from)).c_str(), nullptr);
    return true;
  }
  // Reads member names as well as values. Text that ends inside the string leaves the loop without
  // a closing quote, and the last line then fails.
  bool String(std::string& out) {
    if (!Literal("\"")) return false;
    while (i_ < s_.size() && s_[i_] != '"') {
      const char c = s_[i_++];
      // Without the cast, bytes from 128 up would be negative where char is signed and would be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 32) return false;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      if (e == 'u') {
        // Checked before the four digits are looked at, so a cut-off escape fails instead of
        // reading past the end. The digit check in turn keeps stoi from throwing.
        if (i_ + 4 > s_.size()) return false;
        for (int k = 0; k < 4; ++k)
          if (!std::isxdigit(static_cast<unsigned char>(s_[i_ + k]))) return false;
        // The digits 0001 become the single byte 1, which the test with the odd theme name relies
        // on.
        out.push_back(static_cast<char>(std::stoi(std::string(s_.substr(i_, 4)), nullptr, 16)));
        i_ += 4;
      } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
        out.push_back(e);
      } else {
        return false;
      }
    }
    return Literal("\"");
  }
  // The first character after the blanks picks the kind, and objects and arrays call back here for
  // what they hold. Blanks after the value are left to the caller.
  bool Value(Json& out) {
    Blanks();
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      out.kind = Json::Kind::Object;
      Blanks();
      // The empty object is taken before the loop, so that inside it a comma must be followed by
      // another name: {"a":1,} fails at the closing brace.
      if (Literal("}")) return true;
      for (;;) {
        Blanks();
        std::string name;
        if (!String(name)) return false;
        Blanks();
        if (!Literal(":")) return false;
        Json member;
        if (!Value(member)) return false;
        if (out.members.count(name)) return false;  // a name twice is no good to a reader
        out.order.push_back(name);
        out.members.emplace(name, std::move(member));
        Blanks();
        if (Literal("}")) return true;
        if (!Literal(",")) return false;
      }
    }
    if (c == '[') {
      ++i_;
      out.kind = Json::Kind::Array;
      Blanks();
      if (Literal("]")) return true;
      for (;;) {
        Json item;
        if (!Value(item)) return false;
        out.items.push_back(std::move(item));
        Blanks();
        if (Literal("]")) return true;
        if (!Literal(",")) return false;
      }
    }
    if (c == '"') {
      out.kind = Json::Kind::String;
      return String(out.text);
    }
    if (Literal("null")) return true;
    // Only the kind is kept, not which of the two words it was.
    if (Literal("true") || Literal("false")) {
      out.kind = Json::Kind::Bool;
      return true;
    }
    // Whatever is left has to be a number, so an unknown word fails here for want of a digit.
    return Number(out);
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

// The kind is tested first because a value that is no number still holds 0, which would pass as
// whole.
bool IsWhole(const Json& j) { return j.kind == Json::Kind::Number && j.number == std::floor(j.number); }

// A whole number, or an array of `size` whole numbers (any size when -1), or
// an array of such arrays of `inner` numbers.
::testing::AssertionResult Ints(const Json* j, int size, int inner = 0) {
  if (!j) return ::testing::AssertionFailure() << "missing";
  // Size 0 asks for the single number, not for an empty array.
  if (size == 0) return IsWhole(*j) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "not whole";
  if (j->kind != Json::Kind::Array) return ::testing::AssertionFailure() << "not an array";
  if (size > 0 && static_cast<int>(j->items.size()) != size)
    return ::testing::AssertionFailure() << j->items.size() << " items, not " << size;
  for (const Json& item : j->items) {
    if (inner > 0) {
      // The inner call leaves its own inner at 0, so the nesting stops at two levels. With -1 and
      // 6, an empty array passes and each item must hold exactly 6 whole numbers.
      auto r = Ints(&item, inner);
      if (!r) return r;
    } else if (!IsWhole(item)) {
      return ::testing::AssertionFailure() << "an item is not whole";
    }
  }
  return ::testing::AssertionSuccess();
}

// Shots across the range, a reload, a key during play and a name.
TEST(Trace, AHeadlessGameTracesEveryFrameAsJsonWithEveryField) {
  const auto dir = testing::ScratchDir("trace_fields");
  testing::WriteTestSheet(dir, "TEST");
  // No key ends the game early, so it runs until its time is up; a tenth of a second a frame gets
  // there in fewer frames than the default 30 a second. The mouse stays at 40 180 from frame 200
  // on, which the last line is checked for.
  const std::string script =
      "seed 3\nstep 0.1\n"
      "at 0 mouse 300 100\nat 5 buttons left\n"
      "at 40 mouse 100 40\nat 80 mouse 500 160\nat 120 buttons right\nat 124 buttons left\n"
      "at 200 mouse 40 180\nat 300 buttons none\nat 301 key q\n"
      "then key a\nthen key enter\nthen key space\n";
  const replaytest::GameRun run = PlayScript(dir, "TEST", script, (dir / "t.jsonl").string());
  const std::vector<std::string> lines = ReadLines(dir / "t.jsonl");
  ASSERT_EQ(run.status, 0);
  ASSERT_GT(lines.size(), 100u);
  EXPECT_FALSE(testing::TemporaryLeftBeside(dir / "t.jsonl"));

  Json header;
  ASSERT_TRUE(JsonReader(lines[0]).Document(header)) << lines[0];
  EXPECT_EQ(header.order, (std::vector<std::string>{"trace", "version", "theme", "seed", "startTime"}));
  EXPECT_EQ(header.Get("trace")->number, 1);
  EXPECT_EQ(header.Get("version")->text, POPRANGE_VERSION);
  EXPECT_EQ(header.Get("theme")->text, "TEST");
  EXPECT_EQ(header.Get("seed")->number, 3);
  // Compared exactly, so the trace has to write enough digits to read back as the same value.
  EXPECT_EQ(header.Get("startTime")->number, run.ctx->state.startTime);

  const std::vector<std::string> fields = {"frame",       "mouse",     "key",        "clockDraw",   "clockTest",
                                           "secondsLeft", "score",     "multiplier", "ammo",        "ammoSlots",
                                           "recoil",      "ammoPanel", "scorePanel", "frameToggle", "targets",
                                           "sparks",      "screenCrc", "backdropCrc"};
  // A null key and empty target and spark lists pass the checks below, so these flags make sure
  // that real ones came by too.
  bool sawKey = false, sawTargets = false, sawSparks = false, sawButton = false;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    Json f;
    ASSERT_TRUE(JsonReader(line).Document(f)) << "line " << n + 1 << ": " << line;
    // An assertion, not an expectation: the lookups below dereference what Get returns and need
    // every field to be there.
    ASSERT_EQ(f.order, fields) << "line " << n + 1;
    EXPECT_EQ(f.Get("frame")->number, static_cast<double>(n - 1));
    EXPECT_TRUE(Ints(f.Get("mouse"), 4));
    const Json* key = f.Get("key");
    EXPECT_TRUE(key->kind == Json::Kind::Null || IsWhole(*key));
    EXPECT_EQ(f.Get("clockDraw")->kind, Json::Kind::Number);
    EXPECT_EQ(f.Get("clockTest")->kind, Json::Kind::Number);
    for (const char* name : {"secondsLeft", "score", "multiplier", "ammo", "frameToggle", "screenCrc", "backdropCrc"})
      EXPECT_TRUE(Ints(f.Get(name), 0)) << name << " line " << n + 1;
    EXPECT_TRUE(Ints(f.Get("ammoSlots"), 11));
    EXPECT_TRUE(Ints(f.Get("recoil"), 3));
    EXPECT_TRUE(Ints(f.Get("ammoPanel"), 4));
    EXPECT_TRUE(Ints(f.Get("scorePanel"), 4));
    EXPECT_TRUE(Ints(f.Get("targets"), -1, 6));
    EXPECT_TRUE(Ints(f.Get("sparks"), -1, 6));
    sawKey |= key->kind != Json::Kind::Null;
    sawTargets |= !f.Get("targets")->items.empty();
    sawSparks |= !f.Get("sparks")->items.empty();
    sawButton |= f.Get("mouse")->items[2].number == 1 || f.Get("mouse")->items[3].number == 1;
  }
  EXPECT_TRUE(sawKey && sawTargets && sawSparks && sawButton) << "the game should exercise every field";

  // The last line holds what the game ended with.
  Json last;
  ASSERT_TRUE(JsonReader(lines.back()).Document(last));
  const Context& ctx = *run.ctx;
  const GameState& s = ctx.state;
  EXPECT_EQ(last.Get("frame")->number, static_cast<double>(run.platform->FramesShown() - 1));
  EXPECT_EQ(last.Get("score")->number, s.score);
  EXPECT_EQ(last.Get("secondsLeft")->number, 0);
  // The second clock reading is the time test made after the frame was shown.
  EXPECT_EQ(last.Get("clockTest")->number, ctx.machine.FrameRead().clock[1]);
  EXPECT_EQ(last.Get("mouse")->items[0].number, 40);
  EXPECT_EQ(last.Get("mouse")->items[1].number, 180);
  EXPECT_EQ(last.Get("targets")->items.size(), static_cast<std::size_t>(s.targetCount));
  EXPECT_EQ(last.Get("sparks")->items.size(), static_cast<std::size_t>(s.sparkCount));
  // With no targets left there is no first item to look at.
  if (s.targetCount > 0) {
    EXPECT_EQ(last.Get("targets")->items[0].items[0].number, ctx.targets[0].x);
  }
  // Nothing draws into either picture after the last frame.
  EXPECT_EQ(last.Get("backdropCrc")->number, PictureCrc(ctx.backdrop));
  EXPECT_EQ(last.Get("screenCrc")->number, PictureCrc(ctx.offScreen));
}

TEST(Trace, PictureCrcIsZlibsOverThePixelsAlone) {
  auto picture = std::make_unique<ScreenImage>();
  picture->words[0] = 2560;  // the header is not counted
  picture->words[1] = 200;
  std::string pixels(kScreenPixels, '\0');
  // Neighbouring pixels and rows differ, so a wrong offset changes the sum: pixel 0 is 0, pixel 1
  // is 7, and pixel 320 is 2241, kept in a byte as 193.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>(i * 7 + i / 320);
  std::copy(pixels.begin(), pixels.end(), picture->Bytes() + kScreenPixelOffset);
  EXPECT_EQ(PictureCrc(*picture), replaytest::Crc(pixels));
  EXPECT_EQ(replaytest::Crc("123456789"), 0xcbf43926u);  // the check value of zlib's CRC-32
}

TEST(Trace, AnOddThemeNameStaysOneValidString) {
  HeadlessPlatform platform;
  auto ctx = std::make_unique<Context>(platform);
  // The \x01 comes last because a hex escape swallows any hex digits that follow it.
  ctx->themeName = "A\"B\\C\x01";
  TraceFormatter format;
  // Given -1, the header is expected to write the start time as null.
  const std::string line(format.Header(*ctx, -1));
  Json header;
  ASSERT_TRUE(JsonReader(line).Document(header)) << line;
  EXPECT_EQ(header.Get("theme")->text, ctx->themeName);
  EXPECT_EQ(header.Get("startTime")->kind, Json::Kind::Null);
}

// The backdrop's CRC is kept up to date from the rows marks touch: after
// marks at the edges (cut off above, below and at the sides), several in one
// frame, one over another and none at all, each frame's line carries what
// hashing the whole backdrop gives.
TEST(Trace, TheBackdropsKeptCrcFollowsEveryMark) {
  HeadlessPlatform platform;
  auto ctx = std::make_unique<Context>(platform);
  // Spark slot 4: a 5 x 5 picture with no transparent pixel.
  ctx->sparkBank.words[60] = 5 * 8;
  ctx->sparkBank.words[61] = 5;
  // Words 60 and 61 fill bytes 120 to 123, so the pixels start at 124. Their values run from 200
  // to 224, all different, so a shifted or wrongly cut mark shows.
  for (int p = 0; p < 25; ++p) ctx->sparkBank.Bytes()[2 * 60 + 4 + p] = static_cast<uint8_t>(200 + p);
  // Written straight into the picture and not through LeaveMark, so it has to be done before the
  // first line is formatted.
  for (std::size_t i = 0; i < kScreenPixels; ++i)
    ctx->backdrop.Bytes()[kScreenPixelOffset + i] = static_cast<uint8_t>(i * 7 + i / 320);
  TraceFormatter format;
  // One list of marks a frame. The marks at 50 and 52 are five rows high and share three of them;
  // those at 97, 99 and 101 chain into nine rows. The last frame draws again over an earlier mark.
  const std::vector<std::vector<std::pair<int16_t, int16_t>>> frames = {
      {},         {{-3, -3}}, {{317, 198}}, {{100, 50}, {100, 52}, {200, 150}}, {}, {{0, 97}, {300, 99}, {10, 101}},
      {{100, 50}}};
  uint64_t frame = 0;
  for (const auto& marks : frames) {
    for (const auto& [x, y] : marks) LeaveMark(*ctx, 4, x, y);
    const std::string line(format.Frame(*ctx, frame));
    // PictureCrc hashes the whole backdrop afresh. The closing brace ends the number, so that 12
    // cannot match the start of 123.
    const std::string want = "\"backdropCrc\":" + std::to_string(PictureCrc(ctx->backdrop)) + "}";
    EXPECT_NE(line.find(want), std::string::npos) << "frame " << frame << ": " << line.substr(line.size() - 60);
    ++frame;
  }
}

TEST(Trace, AFileThatCannotBeWrittenIsNamed) {
  const auto dir = testing::ScratchDir("trace_unwritable");
  testing::WriteTestSheet(dir, "TEST");
  // The sheet is in place and the folders are not, so the trace path is what stops the run: status
  // 2, where a missing sheet gives 1.
  const std::string bad = (dir / "no" / "such" / "t.jsonl").string();
  const replaytest::GameRun run = PlayScript(dir, "TEST", "at 0 key esc\n", bad);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.platform->FramesShown(), 0u) << "nothing is played when the trace cannot be written";
}

}  // namespace
}  // namespace poprange
