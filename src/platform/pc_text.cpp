/*
 * Changes text between the PC's code page 437 and UTF-8, one character at a time. PcCharacter and
 * PcByteOf map a byte to its Unicode value and back; PcToUtf8 joins the first with AppendUtf8, and
 * Utf8ToPc joins the second with the two UTF-8 readers. Utf8SequenceLength does the checking, so
 * Utf8Character must be given a length it returned, other than 0.
 */
#include "platform/pc_text.hpp"

#include <array>

namespace poprange {

namespace {

// Code page 437 as the PC's screen drew it: bytes 0 to 31, then 127 to 255.
constexpr std::array<char32_t, 32> kLow = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr std::array<char32_t, 129> kHigh = {
    0x2302,  // 127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

char32_t PcCharacter(uint8_t b) {
  if (b < kLow.size()) return kLow[b];
  if (b < 127) return b;
  return kHigh[b - 127u];
}

// ASCII is answered at once; the rest is a search through the table's bytes, so ü, U+00FC, is
// found at byte 129. U+0000 gives byte 0, which is a value and not nullopt, so a caller that wants
// no zero byte must test for it.
std::optional<uint8_t> PcByteOf(char32_t c) {
  if (c >= 32 && c < 127) return static_cast<uint8_t>(c);
  for (unsigned b = 0; b < 256; ++b)
    if ((b < 32 || b >= 127) && PcCharacter(static_cast<uint8_t>(b)) == c) return static_cast<uint8_t>(b);
  return std::nullopt;
}

// The lead byte tells the length and each later byte carries six bits: €, U+20AC, becomes E2 82
// AC.
void AppendUtf8(std::string& out, char32_t c) {
  const auto put = [&out](uint32_t byte) { out += static_cast<char>(byte); };
  const auto u = static_cast<uint32_t>(c);
  if (u < 0x80) {
    put(u);
  } else if (u < 0x800) {
    put(0xC0 | (u >> 6));
    put(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    put(0xE0 | (u >> 12));
    put(0x80 | ((u >> 6) & 0x3F));
    put(0x80 | (u & 0x3F));
  } else {
    put(0xF0 | (u >> 18));
    put(0x80 | ((u >> 12) & 0x3F));
    put(0x80 | ((u >> 6) & 0x3F));
    put(0x80 | (u & 0x3F));
  }
}

std::string PcToUtf8(std::string_view pc) {
  std::string out;
  // A least size only: characters beyond ASCII take two or three bytes, and the string grows.
  out.reserve(pc.size());
  for (const char c : pc) AppendUtf8(out, PcCharacter(static_cast<uint8_t>(c)));
  return out;
}

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&text](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  // The second byte's range rules out overlong forms, surrogates and values
  // past U+10FFFF; the rest are plain continuation bytes.
  std::size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After E0 a second byte of A0 begins at U+0800, the first value that needs three bytes; after
    // ED, 9F ends at U+D7FF, just below the surrogates.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, since byte(1) would otherwise read past a cut-off end.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

char32_t Utf8Character(std::string_view text, std::size_t length) {
  const auto byte = [&text](std::size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(text[i])); };
  if (length <= 1) return byte(0);
  // The mask drops the length bits of the lead byte: for C3 BC it is 1F, leaving 3, and 3 << 6 |
  // 3C is FC, the ü.
  uint32_t c = byte(0) & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) c = c << 6 | (byte(i) & 0x3F);
  return c;
}

std::string Utf8ToPc(std::string_view utf8, char missing) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const std::size_t length = Utf8SequenceLength(utf8);
    if (length == 0) {
      out += missing;
      // Only one byte is skipped, so a good character right after a bad byte is still read.
      utf8.remove_prefix(1);
      continue;
    }
    const std::optional<uint8_t> b = PcByteOf(Utf8Character(utf8, length));
    out += b ? static_cast<char>(*b) : missing;
    utf8.remove_prefix(length);
  }
  return out;
}

}  // namespace poprange
