#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "plot/design.h"

// The design document: a design's layers and view as UTF-8 JSON,
//   {"format": "orbiloq-design", "version": 1, "zoomToFit": false,
//    "selected": 0, "layers": [{"name": ..., "visible": ..., "family": ...,
//    "baseRadius": ..., "drawRadius": ..., "p": ..., "q": ..., "width": ...,
//    "lineColor": "#rrggbb", "fillMain": [c1, c2], "fillBack": [c1, c2],
//    "gradient": ..., "lineColors": {"mode": "length"|"loop"|"copy",
//    "stops": ["#rrggbb", ...], "repeat": R, "steps": false}}]}
// with colours "#rrggbb" or null (the Null colour) and `selected` counted
// from 0. Reading is strict about types and lenient about the rest:
// unknown keys are ignored, a missing value takes its default, a value out
// of range is corrected as the input panel corrects it and the correction
// reported.

inline constexpr std::string_view kDesignFormat = "orbiloq-design";
inline constexpr int kDesignVersion = 1;
// A design document's file name extension.
inline constexpr std::string_view kDesignExtension = ".orbiloq";
// A larger file is refused unread.
inline constexpr size_t kMaxDesignFileBytes = 16u << 20;

struct DesignReadResult {
  Design design;  // the document's; a default design on failure
  // Why it was refused: the system's errno or kNotRegularFile or
  // kFileTooLarge for the file, a kDesign... code for its content.
  Error error;
  // What was corrected, one line each ("layer 2: Value P 5000 corrected to
  // 1000"), to be said once.
  std::vector<std::string> corrections;

  bool Ok() const { return !error.IsError(); }
};

// The document's text for `design`.
std::string DesignDocumentText(const Design& design);

// Reads a document, or an SVG that carries one (SvgWithDesign): text whose
// first character (after a byte order mark and blanks) is "<" is read as
// such an SVG.
DesignReadResult ParseDesignDocument(std::string_view text);

// `svg` with the design's document in a <metadata> element right after the
// opening <svg> tag, escaped as XML text, so that the picture opens as the
// design. `svg` is returned as it is when it has no <svg> tag.
std::string SvgWithDesign(std::string svg, const Design& design);
// That element, with the line feed after it: what a writer of an SVG puts
// right inside its root element.
std::string SvgDesignElement(const Design& design);

// The document an SVG of SvgWithDesign carries, unescaped; empty when it
// carries none.
std::string DesignTextOfSvg(std::string_view svg);

// Reads and parses the file; files above kMaxDesignFileBytes are refused
// without being read.
DesignReadResult ReadDesignFile(const std::string& path);

// Writes the document atomically.
Error WriteDesignFile(const std::string& path, const Design& design);

// The design file beside a settings file: its name with the extension
// replaced by ".design" ("orbiloq.cfg" -> "orbiloq.design").
std::string DesignPathBeside(const std::string& settingsPath);
