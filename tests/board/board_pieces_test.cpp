// The board's small pieces that every answer leans on: text escaped for
// where it goes, the PC's names as UTF-8, numbers and escapes from a
// request, the name the recorded keys type, and the bounded queue.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "board/address_limits.hpp"
#include "board/http.hpp"
#include "board/seeds.hpp"
#include "board/typed_name.hpp"
#include "board/work_queue.hpp"
#include "platform/keyboard.hpp"

namespace poprange::board {
namespace {

// Gives each small piece fixed input and compares what comes back: escaped text, parsed numbers,
// names rebuilt from keys, request allowances, queued jobs and signed seeds. Most are plain calls
// without shared state. The allowance test passes its own times instead of sleeping, and the queue
// test holds a real job with promises so that the order of events is certain.
TEST(BoardText, EscapesForHtmlAndJsonAndShowsThePcsNamesAsUtf8) {
  EXPECT_EQ(HtmlText("<a href=\"x\">&'</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
  // The < is escaped too, so "</script>" inside a value cannot end a script element the JSON is
  // written into.
  EXPECT_EQ(JsonString("a\"b\\c\n</script>\x01"), "\"a\\\"b\\\\c\\u000a\\u003c/script\\u003e\\u0001\"");
  EXPECT_EQ(JsonString("caf\xc3\xa9"), "\"caf\xc3\xa9\"") << "UTF-8 passes as it is";
  // Code page 437: 0x82 is e acute, 0xE1 the sharp s, 0xDB a full block.
  EXPECT_EQ(NameAsUtf8("Ren\x82"), "Ren\xc3\xa9");
  EXPECT_EQ(NameAsUtf8("\xe1\xdb"), "\xc3\x9f\xe2\x96\x88");
}

// The limit itself is accepted: with 100 as the most, "100" is read and "101" is not. The nineteen
// nines exceed what int64_t holds and must be refused, not wrapped. UrlDecoded turns + into a
// space only when its second argument is true.
TEST(BoardText, ReadsOnlyWholeNumbersAndWellFormedEscapes) {
  const struct {
    const char* text;
    std::optional<int64_t> n;
  } numbers[] = {{"0", 0},
                 {"100", 100},
                 {"101", std::nullopt},
                 {"-1", std::nullopt},
                 {"1e2", std::nullopt},
                 {"", std::nullopt},
                 {" 1", std::nullopt},
                 {"9999999999999999999", std::nullopt}};
  for (const auto& c : numbers) EXPECT_EQ(WholeNumber(c.text, 100), c.n) << c.text;
  EXPECT_EQ(UrlDecoded("a%20b+c%2F", true), "a b c/");
  EXPECT_EQ(UrlDecoded("a+b", false), "a+b");
  for (const char* broken : {"%", "%2", "%zz", "a%4"}) EXPECT_EQ(UrlDecoded(broken, true), std::nullopt) << broken;
}

// Builds a Script with only the keys pressed after play, one inner vector for each step.
Script AfterPlay(std::vector<std::vector<int>> keys) {
  Script s;
  s.thenKeys = std::move(keys);
  return s;
}

// In the first case J, O and X are typed, backspace takes the X away, E follows and Enter ends the
// name as JOE, so the later space adds nothing. An unquoted comma throws the entry away at Enter
// and the next keys start afresh.
TEST(TypedName, IsWhatTheNameEntryMadeOfTheKeysAfterPlay) {
  const int enter = kKeyEnter, back = kKeyBackspace;
  const struct {
    const char* what;
    std::vector<std::vector<int>> keys;
    // No value means Enter never finished a name, which differs from the empty name that Enter
    // alone gives.
    std::optional<std::string> name;
  } cases[] = {
      {"the key that ended the wait is the first letter", {{'J'}, {'O', 'X'}, {back}, {'E'}, {enter}, {' '}}, "JOE"},
      {"blanks around it are not the name's", {{' ', 'A', 'l', ' '}, {enter}}, "Al"},
      {"a comma asks again", {{'a', ',', 'b', enter}, {'C', 'D', enter}}, "CD"},
      {"quotes keep a comma", {{'"', 'a', ',', 'b', '"', enter}}, "a,b"},
      {"Enter at once: an empty name", {{enter}}, ""},
      {"no more than the entry takes", {std::vector<int>(30, 'x'), {enter}}, std::string(25, 'x')},
      {"a recording that stops mid-name", {{'A', 'B'}}, std::nullopt},
      // The game wrote this name to its table as the PC's bytes: 0x98 is y with a diaeresis.
      {"a letter of the PC's is its byte", {{'T', kKeyPc + 0x98, 's', enter}}, "T\x98s"},
      {"one the PC has not is left out", {{'T', KeyOfCharacter(U'\u20ac'), 's', enter}}, "Ts"},
  };
  for (const auto& c : cases) EXPECT_EQ(TypedName(AfterPlay(c.keys)), c.name) << c.what;
  // A key typed in play's last frames, not yet taken, waits through the wait
  // and starts the name before the key that ended it.
  EXPECT_EQ(TypedName(AfterPlay({{'J'}, {'O', 'X'}, {back}, {'E'}, {enter}}), {'B'}), "BJOE");
}

// Outer blanks are trimmed before the name is judged. Here 25 characters pass and 26 do not, and a
// name of blanks only, a tab or bytes beyond ASCII are refused.
TEST(GivenName, TakesWhatTheNameEntryCouldHaveTyped) {
  EXPECT_EQ(GivenName("  Ann B "), "Ann B");
  EXPECT_EQ(GivenName(std::string(25, 'z')), std::string(25, 'z'));
  for (const std::string& bad :
       {std::string(), std::string("   "), std::string(26, 'z'), std::string("tab\there"), std::string("caf\xc3\xa9")})
    EXPECT_EQ(GivenName(bad), std::nullopt) << bad;
}

// Two a minute means a bucket of two that regains one every 30 seconds. After 31 seconds the
// emptied bucket holds just over one, so one request passes and the next is refused.
TEST(AddressLimits, GivesEachAddressItsOwnBucketThatFillsOverAMinute) {
  AddressLimits limits(2);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(limits.Allow("a", t0));
  EXPECT_TRUE(limits.Allow("a", t0));
  EXPECT_FALSE(limits.Allow("a", t0));
  EXPECT_TRUE(limits.Allow("b", t0)) << "another address";
  EXPECT_TRUE(limits.Allow("a", t0 + std::chrono::seconds(31))) << "half a minute gives one back";
  EXPECT_FALSE(limits.Allow("a", t0 + std::chrono::seconds(31)));
}

TEST(WorkQueue, RefusesWhatItHasNoRoomForAndFinishesWhatItTookBeforeClosing) {
  std::promise<void> go;
  std::shared_future<void> going = go.get_future().share();
  std::atomic<int> done{0};
  // One worker, with room for two waiting jobs.
  WorkQueue queue(1, 2);
  std::promise<void> started;
  ASSERT_TRUE(queue.TrySubmit([&] {
    started.set_value();
    going.wait();
    ++done;
  }));
  // Waits until the worker has taken the first job. Were it still queued, it would use one of the
  // two places and the counts below would not hold.
  started.get_future().wait();
  EXPECT_TRUE(queue.TrySubmit([&] { ++done; }));
  EXPECT_TRUE(queue.TrySubmit([&] { ++done; }));
  EXPECT_FALSE(queue.TrySubmit([&] { ++done; })) << "the queue holds two";
  EXPECT_EQ(queue.Waiting(), 2u);
  // The first job must be released before Close, which waits for the accepted jobs and would
  // otherwise never return.
  go.set_value();
  queue.Close();
  // The held job and the two waiting ones ran, the refused one did not.
  EXPECT_EQ(done, 3);
  EXPECT_FALSE(queue.TrySubmit([] {})) << "closed";
}

}  // namespace
}  // namespace poprange::board

namespace poprange::board {
namespace {

// A token reads as seed, time given and signature, joined by dots. Changing the seed or the time
// while keeping the old signature must fail, as must a time that is no number, missing dots or an
// empty token.
TEST(SeedTokens, AreSignedWithTheBoardsKeyAndRefusedWhenAnythingInThemChanges) {
  // RFC 4231, test case 2.
  EXPECT_EQ(HmacSha256Hex("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  const SignedSeed seed = SignSeed("key", 2024, 1'800'000'000);
  const std::optional<SignedSeed> read = ReadSeedToken("key", seed.token);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->seed, 2024u);
  EXPECT_EQ(read->given, 1'800'000'000);
  const std::string mac = seed.token.substr(seed.token.rfind('.') + 1);
  for (const std::string& forged : {std::string("2025.1800000000.") + mac, std::string("2024.1800000001.") + mac,
                                    seed.token.substr(0, seed.token.size() - 1) + "0", std::string("2024.x.") + mac,
                                    std::string("2024") + mac, std::string()})
    EXPECT_EQ(ReadSeedToken("key", forged), std::nullopt) << forged;
  // The token is unchanged here, so the different key alone causes the refusal.
  EXPECT_EQ(ReadSeedToken("another key", seed.token), std::nullopt);
}

}  // namespace
}  // namespace poprange::board
