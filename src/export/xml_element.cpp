#include "export/xml_element.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

// Every search below moves forward and nothing is read twice: a hostile
// file costs time in proportion to its size.

namespace {

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xc0 | c >> 6);
    out += char(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += char(0xe0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3f));
    out += char(0x80 | (c & 0x3f));
  } else {
    out += char(0xf0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3f));
    out += char(0x80 | (c >> 6 & 0x3f));
    out += char(0x80 | (c & 0x3f));
  }
}

// Character data with the five predefined entities and character
// references replaced; an "&" that starts neither stays as it is.
void AppendUnescaped(std::string& out, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t amp = text.find('&', i);
    out.append(text.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
    if (amp == std::string_view::npos) return;
    i = amp;
    // Looked for only as far as the longest reference we read reaches, so
    // that every character is looked at a bounded number of times.
    const size_t near = text.substr(i, 13).find(';');
    if (near == std::string_view::npos) {
      out += text[i++];
      continue;
    }
    const size_t semi = i + near;
    const std::string_view name = text.substr(i + 1, semi - i - 1);
    static const std::pair<std::string_view, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    bool done = false;
    for (const auto& [entity, c] : kNamed)
      if (name == entity) {
        out += c;
        done = true;
      }
    if (!done && name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits(name.substr(hex ? 2 : 1));
      char* end = nullptr;
      const unsigned long code = digits.empty() ? 0x110000 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      if (end && *end == '\0' && code > 0 && code < 0x110000 && (code < 0xd800 || code > 0xdfff)) {
        AppendUtf8(out, uint32_t(code));
        done = true;
      }
    }
    if (done) {
      i = semi + 1;
    } else {
      out += text[i++];
    }
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What may not stand in a name: blanks and the markup around names.
bool EndsName(char c) { return IsBlank(c) || c == '=' || c == '>' || c == '/' || c == '<' || c == '"' || c == '\''; }

struct Tag {
  std::string_view name;  // with its prefix
  bool closing = false;   // </name>
  bool empty = false;     // <name/>
  std::optional<std::string> id;
  std::vector<std::pair<std::string_view, std::string>> attributes;  // only when the scanner keeps them
  size_t end = 0;         // just past the '>'
};

class Scanner {
 public:
  explicit Scanner(std::string_view xml, bool keepAttributes = false) : xml_(xml), keepAttributes_(keepAttributes) {}

  // The next piece of markup from `at`, a '<': comments, CDATA sections,
  // processing instructions and declarations skipped (CDATA's text added
  // to `text` when given); false at broken markup. A tag is left in `tag`
  // with tag.end set, else tag.end stays 0 and `at` moves past the piece.
  bool Markup(size_t& at, Tag& tag, std::string* text) {
    tag = Tag();
    const std::string_view rest = xml_.substr(at);
    if (rest.starts_with("<!--")) return Skip(at, 4, "-->");
    if (rest.starts_with("<![CDATA[")) {
      const size_t end = xml_.find("]]>", at + 9);
      if (end == std::string_view::npos) return false;
      if (text) text->append(xml_.substr(at + 9, end - at - 9));
      at = end + 3;
      return true;
    }
    if (rest.starts_with("<?")) return Skip(at, 2, "?>");
    if (rest.starts_with("<!")) return Declaration(at);
    return ReadTag(at, tag);
  }

 private:
  bool Skip(size_t& at, size_t open, std::string_view close) {
    const size_t end = xml_.find(close, at + open);
    if (end == std::string_view::npos) return false;
    at = end + close.size();
    return true;
  }

  // <!DOCTYPE ...>, with quoted literals, and an internal subset in
  // brackets that holds declarations, comments and processing instructions.
  bool Declaration(size_t& at) {
    size_t i = at + 2;
    int depth = 0;
    while (i < xml_.size()) {
      const char c = xml_[i];
      if (c == '"' || c == '\'') {
        const size_t end = xml_.find(c, i + 1);
        if (end == std::string_view::npos) return false;
        i = end + 1;
      } else if (depth > 0 && xml_.substr(i).starts_with("<!--")) {
        if (!Skip(i, 4, "-->")) return false;
      } else if (depth > 0 && xml_.substr(i).starts_with("<?")) {
        if (!Skip(i, 2, "?>")) return false;
      } else if (c == '[') {
        ++depth;
        ++i;
      } else if (c == ']') {
        if (depth-- == 0) return false;
        ++i;
      } else if (c == '>' && depth == 0) {
        at = i + 1;
        return true;
      } else {
        ++i;
      }
    }
    return false;
  }

  bool ReadTag(size_t& at, Tag& tag) {
    size_t i = at + 1;
    if (i < xml_.size() && xml_[i] == '/') {
      tag.closing = true;
      ++i;
    }
    size_t start = i;
    while (i < xml_.size() && !EndsName(xml_[i])) ++i;
    if (i == start) return false;
    tag.name = xml_.substr(start, i - start);
    for (;;) {
      const size_t before = i;
      while (i < xml_.size() && IsBlank(xml_[i])) ++i;
      if (i >= xml_.size()) return false;
      if (xml_[i] == '>') break;
      if (xml_.substr(i).starts_with("/>") && !tag.closing) {
        tag.empty = true;
        ++i;
        break;
      }
      // An attribute, after at least one blank: name = "value" or 'value'.
      if (tag.closing || i == before) return false;
      start = i;
      while (i < xml_.size() && !EndsName(xml_[i])) ++i;
      if (i == start) return false;
      const std::string_view name = xml_.substr(start, i - start);
      while (i < xml_.size() && IsBlank(xml_[i])) ++i;
      if (i >= xml_.size() || xml_[i] != '=') return false;
      ++i;
      while (i < xml_.size() && IsBlank(xml_[i])) ++i;
      if (i >= xml_.size() || (xml_[i] != '"' && xml_[i] != '\'')) return false;
      const size_t close = xml_.find(xml_[i], i + 1);
      if (close == std::string_view::npos) return false;
      if (name == "id") {
        tag.id.emplace();
        AppendUnescaped(*tag.id, xml_.substr(i + 1, close - i - 1));
      }
      if (keepAttributes_) {
        tag.attributes.emplace_back(name, std::string());
        AppendUnescaped(tag.attributes.back().second, xml_.substr(i + 1, close - i - 1));
      }
      i = close + 1;
    }
    tag.end = i + 1;
    at = tag.end;
    return true;
  }

  std::string_view xml_;
  bool keepAttributes_ = false;
};

std::string_view LocalName(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

std::optional<std::string> XmlElementText(std::string_view xml, std::string_view localName, std::string_view id) {
  Scanner scanner(xml);
  Tag tag;
  size_t at = 0;
  // The element's start tag.
  for (;;) {
    at = xml.find('<', at);
    if (at == std::string_view::npos || !scanner.Markup(at, tag, nullptr)) return std::nullopt;
    if (tag.end != 0 && !tag.closing && LocalName(tag.name) == localName && tag.id == id) break;
  }
  if (tag.empty) return std::string();
  // Its text, to the end tag of the same name.
  const std::string_view name = tag.name;
  std::string text;
  int depth = 0;
  for (;;) {
    const size_t lt = xml.find('<', at);
    if (lt == std::string_view::npos) return std::nullopt;
    AppendUnescaped(text, xml.substr(at, lt - at));
    at = lt;
    if (!scanner.Markup(at, tag, &text)) return std::nullopt;
    if (tag.end == 0 || tag.empty) continue;
    if (!tag.closing) {
      ++depth;
    } else if (depth > 0) {
      --depth;
    } else {
      if (tag.name != name) return std::nullopt;
      return text;
    }
  }
}

bool ForEachXmlTag(std::string_view xml, const std::function<bool(const XmlTag&)>& visit) {
  Scanner scanner(xml, true);
  Tag tag;
  XmlTag seen;
  size_t at = 0;
  for (;;) {
    at = xml.find('<', at);
    if (at == std::string_view::npos) return true;
    if (!scanner.Markup(at, tag, nullptr)) return false;
    if (tag.end == 0) continue;
    seen.name = tag.name;
    seen.localName = LocalName(tag.name);
    seen.closing = tag.closing;
    seen.empty = tag.empty;
    seen.attributes = std::move(tag.attributes);
    if (!visit(seen)) return true;
  }
}
