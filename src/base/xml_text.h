#pragma once

#include <string>
#include <string_view>

// UTF-8 text written into XML 1.0. What XML forbids never gets through:
// C0 controls other than tab, line feed and carriage return, U+FFFE and
// U+FFFF are left out, and bytes that are no UTF-8 (lone surrogates
// among them) become U+FFFD.

// As character data: "&", "<" and ">" escaped, a carriage return as a
// character reference (a reader would make it a line feed).
void AppendXmlText(std::string& out, std::string_view text);

// As an attribute's value between double quotes: also '"' escaped, and
// tab and line feed as character references too (a reader would make them
// spaces).
void AppendXmlAttribute(std::string& out, std::string_view text);
