// Reads arbitrary bytes as a design document (or an SVG carrying one) and
// aborts when a refusal leaves anything behind, a design read breaks the
// model's rules, or what was read does not come back the same through the
// document and through an SVG.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "export/design_document.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "design fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const DesignReadResult read = ParseDesignDocument(text);
  if (!read.Ok()) {
    if (!(read.design == Design())) Fail("a refused document left a design");
    if (!read.corrections.empty()) Fail("a refused document said corrections");
    return 0;
  }
  const Design& d = read.design;
  if (d.Count() < 1 || d.Count() > Design::kMaxLayers) Fail("layer count out of range");
  if (d.Selected() < 0 || d.Selected() >= d.Count()) Fail("selection out of range");

  // Written and read again: the same design, nothing to correct, the same text.
  const std::string written = DesignDocumentText(d);
  const DesignReadResult again = ParseDesignDocument(written);
  if (!again.Ok()) Fail("a written document is refused");
  if (!again.corrections.empty()) Fail("a written document needs corrections");
  if (DesignDocumentText(again.design) != written) Fail("the document changed on a round trip");

  // Carried by an SVG: the same again.
  const std::string svg = SvgWithDesign("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">\n</svg>\n", d);
  const DesignReadResult carried = ParseDesignDocument(svg);
  if (!carried.Ok() || DesignDocumentText(carried.design) != written) Fail("the SVG does not carry the design");
  return 0;
}
