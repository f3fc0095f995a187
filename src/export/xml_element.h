#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text of the first element of `xml` named `localName` (with or
// without a prefix, "svg:metadata") whose `id` attribute is `id`, read as
// an XML reader reads it: markup inside comments, CDATA sections,
// processing instructions and the document type declaration is no element;
// attributes may come in any order, in either quotes, with blanks and line
// breaks between; the text is the element's character data with the five
// predefined entities and character references replaced (nothing else is
// expanded), CDATA sections as they are, comments and processing
// instructions left out, and the text of elements inside it included.
// Nothing when there is no such element, or when the markup before its end
// is broken (reading stops there, as a reader stops at the first error).
std::optional<std::string> XmlElementText(std::string_view xml, std::string_view localName, std::string_view id);

// A start, empty or end tag as an XML reader meets it, with its attributes'
// values unescaped as the element's text is above.
struct XmlTag {
  std::string_view name;       // with its prefix
  std::string_view localName;  // without it
  bool closing = false;        // </name>
  bool empty = false;          // <name/>
  std::vector<std::pair<std::string_view, std::string>> attributes;
};

// Every tag of `xml` in order, markup inside comments, CDATA sections,
// processing instructions and the document type skipped, until `visit`
// returns false. False when the markup is broken before that; whether
// start and end tags match is the caller's to check.
bool ForEachXmlTag(std::string_view xml, const std::function<bool(const XmlTag&)>& visit);
