#pragma once

#include <span>

#include "lines/hatch.h"
#include "lines/line_document.h"

// What the picture shows of the layers' lines: an upper layer's painted
// fill covers what lies beneath it, so the plot leaves that out as the
// window does.

// Each layer's lines (every pen's: the outline and the hatch) less what
// the painted areas of the layers above it cover; areas[i] is layer i's
// (PaintedAreaOf, taken before any line is cut), the layers bottom to
// top. The even-odd inside of each ring is painted, so a hole in an upper
// fill shows the lines beneath. Lines no area reaches stay as they are,
// point for point; a cut line keeps its own points and gains those where
// it leaves and enters the cover. A line of colours of its own keeps its
// line colour, its pieces the line's colour throughout.
void HideCovered(LineDocument& lines, std::span<const PaintedArea> areas);

