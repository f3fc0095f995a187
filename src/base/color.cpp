/*
 * Converts colours to "#rrggbb" text and back, two hex digits per channel, red first.
 */
#include "base/color.h"

namespace {

constexpr char kDigits[] = "0123456789abcdef";

// The value of a hex digit in either case; -1 for anything else.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void AppendColorHex(std::string& out, Color c) {
  out += '#';
  for (const int v : {c.Red(), c.Green(), c.Blue()}) {
    // High digit first: 200 gives 12 and 8, written "c8".
    out += kDigits[v >> 4];
    out += kDigits[v & 15];
  }
}

std::string ColorHex(Color c) {
  std::string s;
  AppendColorHex(s, c);
  return s;
}

std::optional<Color> ParseColorHex(std::string_view text) {
  // The length is checked first, which keeps every index below in range.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  int v[6];
  for (int i = 0; i < 6; ++i)
    if ((v[i] = DigitValue(text[i + 1])) < 0) return std::nullopt;
  // "#ff8000" gives 255, 128 and 0.
  return Color(v[0] << 4 | v[1], v[2] << 4 | v[3], v[4] << 4 | v[5]);
}
