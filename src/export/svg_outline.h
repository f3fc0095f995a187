#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/pointf.h"
#include "export/design_document.h"

// One closed outline: its points in order, the closing point not repeated.
using SvgContour = std::vector<Pointf>;

// What to read from an SVG: the element and how finely its curves are
// flattened.
struct SvgOutlineRequest {
  // Empty: the first element that has a closed path. Otherwise the element
  // with this id, or the first closed shape inside it (a group's id).
  std::string id;
  // The flattened line's largest distance from the curve, in the file's
  // user units (after its transforms).
  double tolerance = 0.01;
  // When above zero, the tolerance is this fraction of the outline's
  // radius (the farthest point from its bounding box's centre) instead, for
  // a caller that scales the outline to a size of its own.
  double toleranceOfRadius = 0;
};

// The limits of what is read: the size of a design document, nesting as
// deep as drawing programs' files go, and points that a redraw keeps up with.
inline constexpr size_t kMaxSvgOutlineFileBytes = kMaxDesignFileBytes;
inline constexpr int kMaxSvgOutlineDepth = 64;
inline constexpr size_t kMaxSvgOutlinePoints = 1000000;

// The closed outlines of one element of an SVG document (a path's closed
// subpaths, a polygon, a rectangle, a circle, an ellipse, a closed
// polyline), in the coordinates of the root element's user space with
// every transform of the element and its ancestors applied, curves and
// arcs flattened to the tolerance. Shapes inside <defs>, <symbol>,
// <clipPath>, <mask>, <pattern> and <marker> draw nothing and are passed
// over unless asked for by id; subpaths that are not closed and closed ones
// that enclose no area are left out. Refused: broken XML or a root that is
// no <svg> (kSvgBadData "XML"/"svg"), data that does not parse before the
// outline is found (kSvgBadData, the element and attribute), nesting deeper
// than kMaxSvgOutlineDepth (kSvgTooDeep), more points than
// kMaxSvgOutlinePoints (kSvgOutlineTooLarge), no closed path
// (kSvgNoClosedPath, the id asked for).
Result<std::vector<SvgContour>> ReadSvgOutline(std::string_view svg, const SvgOutlineRequest& request);

// The same from a file of at most kMaxSvgOutlineFileBytes.
Result<std::vector<SvgContour>> ReadSvgOutlineFile(const std::string& path, const SvgOutlineRequest& request);
