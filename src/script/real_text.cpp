// The shortest text of a double without std::to_chars, which some standard
// libraries still lack for floating point (the web build's libc++ 13). It
// writes what std::to_chars writes: the fewest significant digits that read
// back as the same value, then fixed or scientific form, whichever is
// shorter (fixed on a tie).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/script.hpp"

namespace poprange {

namespace {

// Adds one to the last digit of "%e" text, away from zero. True, and the text
// changed, if that reads back as value. Next to a power of two the gap below
// a double is half the gap above, so the nearest text of a length can miss
// while its neighbour above still fits.
bool NudgeUp(char (&text)[40], double value) {
  char copy[40];
  std::memcpy(copy, text, sizeof copy);
  char* d = std::strchr(copy, 'e');
  while (true) {
    if (d == copy) return false;
    --d;
    if (*d == '.') continue;
    if (*d < '0' || *d > '9') return false;  // all nines: a longer text is due
    if (*d == '9') {
      *d = '0';
      continue;
    }
    ++*d;
    break;
  }
  double back = 0;
  if (!ReadReal(copy, back) || back != value) return false;
  std::memcpy(text, copy, sizeof copy);
  return true;
}

// The fewest digits that read back as value: digits (no point), their count,
// and the decimal exponent of the first.
int ShortestDigits(double value, char (&digits)[20], int& exponent) {
  char text[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
    double back = 0;
    if ((ReadReal(text, back) && back == value) || (precision < 17 && NudgeUp(text, value))) break;
  }
  const char* p = text[0] == '-' ? text + 1 : text;
  int n = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[n++] = *p;
  exponent = std::atoi(p + 1);
  while (n > 1 && digits[n - 1] == '0') --n;
  return n;
}

// The shortest digits of a value, its decimal exponent and its sign.
struct Digits {
  char digits[20];
  int n = 0, exponent = 0;
  bool negative = false;
};

// A fraction with its point among the digits or zeros before them; the
// characters written.
int WriteFixedFraction(const Digits& d, char (&buffer)[32]) {
  int used = 0;
  if (d.negative) buffer[used++] = '-';
  if (d.exponent < 0) {
    buffer[used++] = '0';
    buffer[used++] = '.';
    for (int i = 0; i < -d.exponent - 1; ++i) buffer[used++] = '0';
    for (int i = 0; i < d.n; ++i) buffer[used++] = d.digits[i];
    return used;
  }
  for (int i = 0; i < d.n; ++i) {
    if (i == d.exponent + 1) buffer[used++] = '.';
    buffer[used++] = d.digits[i];
  }
  return used;
}

// d[.ddd]e±XX; the characters written.
int WriteScientific(const Digits& d, char (&buffer)[32]) {
  int used = 0;
  if (d.negative) buffer[used++] = '-';
  buffer[used++] = d.digits[0];
  if (d.n > 1) buffer[used++] = '.';
  for (int i = 1; i < d.n; ++i) buffer[used++] = d.digits[i];
  used +=
      std::snprintf(buffer + used, sizeof buffer - used, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  return used;
}

}  // namespace

std::string_view PortableRealText(double v, char (&buffer)[32]) {
  Digits d;
  d.n = ShortestDigits(v, d.digits, d.exponent);
  d.negative = std::signbit(v);
  const int n = d.n, exponent = d.exponent, negative = d.negative;
  // Scientific: d[.ddd]e±XX, at least two digits of exponent.
  const int sciLength = negative + n + (n > 1) + 2 + (std::abs(exponent) >= 100 ? 3 : 2);
  // Fixed: the digits with the point among them or zeros before or after.
  const int fixedLength =
      negative + (exponent >= 0 ? std::max(n, exponent + 1) + (n > exponent + 1) : n + 1 - exponent);
  int used = 0;
  if (fixedLength > sciLength) {
    used = WriteScientific(d, buffer);
  } else if (exponent >= n - 1) {
    // A whole number: past its shortest digits it is written out exactly.
    used = std::snprintf(buffer, sizeof buffer, "%.0f", v);
  } else {
    used = WriteFixedFraction(d, buffer);
  }
  return std::string_view(buffer, static_cast<std::size_t>(used));
}

}  // namespace poprange
