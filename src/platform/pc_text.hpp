// The PC's character set (code page 437) and UTF-8. Names in tables and
// recordings are the PC's bytes, as its keyboard and screen made them; the
// game keeps them so and turns them into UTF-8 only where they are printed
// (a console, JSON, a web page), here and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace poprange {

// What the PC's screen shows for byte b: ASCII for 32 to 126, the box
// pieces, accented letters and symbols of code page 437 above, and the
// pictures it drew for the control bytes 1 to 31 and 127 (a smiling face
// for 1, a house for 127). Byte 0 stays U+0000, a blank on the screen.
char32_t PcCharacter(uint8_t b);

// The byte of code page 437 that shows c, if any (the inverse of
// PcCharacter; U+00A0, the PC's byte 255, included).
std::optional<uint8_t> PcByteOf(char32_t c);

// c appended to out as UTF-8; c must be a Unicode scalar value.
void AppendUtf8(std::string& out, char32_t c);

// The PC's bytes as UTF-8, each byte as PcCharacter shows it.
std::string PcToUtf8(std::string_view pc);

// The length of the well-formed UTF-8 sequence that starts text (1 to 4),
// or 0 when text starts with a byte that begins none: a lone continuation
// byte, an overlong form, a surrogate, a value past U+10FFFF or a sequence
// cut short.
std::size_t Utf8SequenceLength(std::string_view text);

// The character of the well-formed UTF-8 sequence of `length` bytes
// (Utf8SequenceLength) that starts text.
char32_t Utf8Character(std::string_view text, std::size_t length);

// UTF-8 as the PC's bytes, for its screen: each character as the byte that
// shows it, `missing` for one the PC has not and for each byte of text that
// is no UTF-8.
std::string Utf8ToPc(std::string_view utf8, char missing);

}  // namespace poprange
