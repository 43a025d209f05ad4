/*
 * Makes and checks seed tokens without keeping a list of them: a token carries its seed, its time
 * and a MAC over both, so the key is enough to check it. BoardKey fetches that key, SignSeed
 * writes a token with it, and ReadSeedToken signs the claimed numbers again and compares.
 */
#include "board/seeds.hpp"

#include <sys/random.h>

#include <stdexcept>

#include "board/http.hpp"
#include "replay/sha256.hpp"

namespace poprange::board {

namespace {

std::string RandomBytes(std::size_t n) {
  std::string bytes(n, '\0');
  // getrandom may give fewer bytes than asked, so the loop goes on from where it stopped.
  for (std::size_t done = 0; done < n;) {
    const ssize_t got = getrandom(bytes.data() + done, n - done, 0);
    if (got <= 0) throw std::runtime_error("the system gives no random bytes");
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

// The text the MAC covers; a change to this wording voids the tokens already given out.
std::string Signed(uint32_t seed, int64_t given) {
  return "poprange seed " + std::to_string(seed) + " given " + std::to_string(given);
}

// Equal, in a time that does not tell where they first differ.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

}  // namespace

std::string HmacSha256Hex(std::string_view key, std::string_view text) {
  constexpr std::size_t kBlock = 64;
  std::string k(key);
  // A key over 64 bytes is replaced by its 32-byte digest; a shorter one is filled up with zeros.
  if (k.size() > kBlock) {
    const Sha256Digest d = Sha256Of(k);
    k.assign(d.begin(), d.end());
  }
  k.resize(kBlock, '\0');
  std::string inner(kBlock, '\0'), outer(kBlock, '\0');
  for (std::size_t i = 0; i < kBlock; ++i) {
    inner[i] = static_cast<char>(k[i] ^ 0x36);
    outer[i] = static_cast<char>(k[i] ^ 0x5c);
  }
  Sha256 first;
  first.Update(inner);
  first.Update(text);
  const Sha256Digest d = first.Finish();
  Sha256 second;
  second.Update(outer);
  // The outer hash takes the digest's raw bytes, not its hex.
  second.Update(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
  return DigestHex(second.Finish());
}

uint32_t RandomSeed() {
  const std::string bytes = RandomBytes(4);
  uint32_t seed = 0;
  for (const char c : bytes) seed = (seed << 8) | static_cast<unsigned char>(c);
  return seed;
}

std::string BoardKey(Database& db) {
  const auto stored = [&] { return db.Run("SELECT secret FROM board_keys WHERE name = 'seeds'"); };
  std::vector<SqlRow> rows = stored();
  if (rows.empty()) {
    // Two servers may make one at once: the first stored is the key.
    const std::string fresh = RandomBytes(32);
    Transaction t(db, true);
    db.Run("INSERT INTO board_keys (name, secret) VALUES ('seeds', $1) ON CONFLICT (name) DO NOTHING", {Blob{fresh}});
    t.Commit();
    // Read back rather than returning fresh, which was dropped if another server stored its key
    // first.
    rows = stored();
  }
  return rows.at(0).at(0).value_or("");
}

SignedSeed SignSeed(std::string_view key, uint32_t seed, int64_t given) {
  return {seed, given,
          std::to_string(seed) + "." + std::to_string(given) + "." + HmacSha256Hex(key, Signed(seed, given))};
}

std::optional<SignedSeed> ReadSeedToken(std::string_view key, std::string_view token) {
  // In 7.1000.MAC dot is 1 and second is 6, so given takes 6 - 1 - 1 = 4 characters.
  const std::size_t dot = token.find('.'), second = token.find('.', dot + 1);
  if (dot == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  const std::optional<int64_t> seed = WholeNumber(token.substr(0, dot), UINT32_MAX);
  const std::optional<int64_t> given = WholeNumber(token.substr(dot + 1, second - dot - 1), INT64_MAX / 2);
  if (!seed || !given) return std::nullopt;
  // Comparing the whole token also refuses other spellings of the same numbers, such as 07 for 7.
  const SignedSeed expected = SignSeed(key, static_cast<uint32_t>(*seed), *given);
  if (!SameText(expected.token, token)) return std::nullopt;
  return expected;
}

}  // namespace poprange::board
