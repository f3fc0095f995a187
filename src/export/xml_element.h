#pragma once

#include <optional>
#include <string>
#include <string_view>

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
