#include "base/xml_text.h"

namespace {

// The length of the UTF-8 sequence at the start of `s`, 0 when it is none
// (a stray or missing continuation byte, an overlong form, a surrogate, or
// past U+10FFFF).
size_t Utf8Length(std::string_view s) {
  const auto byte = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  size_t n;
  unsigned char low = 0x80, high = 0xbf;  // the second byte's range
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) {
    n = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    n = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    n = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (s.size() < n || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  return n;
}

void Append(std::string& out, std::string_view text, bool attribute) {
  size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    const size_t n = Utf8Length(rest);
    if (n == 0) {
      out += "\xef\xbf\xbd";
      ++i;
      continue;
    }
    i += n;
    if (n == 3 && rest.substr(0, 2) == "\xef\xbf" && static_cast<unsigned char>(rest[2]) >= 0xbe) continue;
    const char c = rest[0];
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"':
        out += attribute ? "&quot;" : "\"";
        continue;
      // A reader turns these into spaces in an attribute, and a return
      // into a line feed anywhere, unless they are references.
      case '\t': out += attribute ? "&#9;" : "\t"; continue;
      case '\n': out += attribute ? "&#10;" : "\n"; continue;
      case '\r': out += "&#13;"; continue;
      default:
        if (n > 1 || static_cast<unsigned char>(c) >= 0x20) out.append(rest.substr(0, n));
    }
  }
}

}  // namespace

void AppendXmlText(std::string& out, std::string_view text) { Append(out, text, false); }

void AppendXmlAttribute(std::string& out, std::string_view text) { Append(out, text, true); }
