#include "base/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDigits = 15;

// The 15 significant digits of |v| (rounded half away from zero) and the
// decimal exponent of the first one.
struct Digits {
  char d[kDigits + 1];  // 15 digits and a spare for the carry
  int count;            // significant digits after dropping trailing zeros
  int exponent;
};

// Splits the scientific text "d.ddd...e±x" of std::to_chars into its
// mantissa digits and exponent.
int SplitScientific(const char* begin, const char* end, char* digits, int maxDigits) {
  int n = 0;
  const char* p = begin;
  for (; p != end && *p != 'e'; ++p)
    if (*p != '.' && n < maxDigits) digits[n++] = *p;
  int exponent = 0;
  if (p != end) std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
  return exponent;
}

Digits SignificantDigits(double a) {
  // 17 correctly rounded digits decide the rounding at 15 unless they end in
  // "50": then the cut-off part may be exactly half, and only the exact
  // decimal expansion tells (every double has one of at most 767 digits).
  char text[800];
  char digits[800];
  auto r = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, 16);
  int exponent = SplitScientific(text, r.ptr, digits, 17);
  bool up = digits[15] > '5' || (digits[15] == '5' && digits[16] != '0');
  if (digits[15] == '5' && digits[16] == '0') {
    r = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, 780);
    const int total = 781;
    exponent = SplitScientific(text, r.ptr, digits, total);
    // Half or more of the last kept digit: away from zero.
    up = digits[15] >= '5';
  } else if (digits[15] < '5') {
    up = false;
  }

  Digits out;
  std::memcpy(out.d, digits, kDigits);
  out.exponent = exponent;
  if (up) {
    int i = kDigits - 1;
    while (i >= 0 && out.d[i] == '9') out.d[i--] = '0';
    if (i >= 0) {
      ++out.d[i];
    } else {
      // 999...9 became 1000...0: one more digit before the point.
      out.d[0] = '1';
      ++out.exponent;
    }
  }
  out.count = kDigits;
  while (out.count > 1 && out.d[out.count - 1] == '0') --out.count;
  return out;
}

void AppendInt(std::string& out, int v) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

void AppendDouble(std::string& out, double v) {
  if (v == 0) {
    out += '0';
    return;
  }
  if (std::isnan(v)) {
    out += "nan";
    return;
  }
  if (std::signbit(v)) out += '-';
  const double a = std::abs(v);
  if (std::isinf(a)) {
    out += "inf";
    return;
  }
  const Digits g = SignificantDigits(a);
  if (a > 1e-15 && a < 1e15) {
    if (g.exponent < 0) {
      out += "0.";
      out.append(size_t(-g.exponent - 1), '0');
      out.append(g.d, size_t(g.count));
    } else {
      const int whole = g.exponent + 1;  // digits before the point
      if (g.count <= whole) {
        out.append(g.d, size_t(g.count));
        out.append(size_t(whole - g.count), '0');
      } else {
        out.append(g.d, size_t(whole));
        out += '.';
        out.append(g.d + whole, size_t(g.count - whole));
      }
    }
    return;
  }
  out += g.d[0];
  if (g.count > 1) {
    out += '.';
    out.append(g.d + 1, size_t(g.count - 1));
  }
  out += 'e';
  AppendInt(out, g.exponent);
}

std::string FormatDouble(double v) {
  std::string out;
  AppendDouble(out, v);
  return out;
}
