#pragma once

#include <span>

#include "base/pointf.h"
#include "lines/line_document.h"

// A fill's hatch lines drawn as zig-zags: from the end of one line along
// the fill's edge to the start of the next, with the pen down. The edge
// is the outline the layer's pen draws (or the back disc's rim), so the
// way along it adds no mark of its own; and nothing of a line is dropped
// or shortened.

// The hatch lines of `hatch` (two points each, all parallel, on a grid
// `spacing` apart, as HatchLines makes them) joined where a line's end
// and another line's end lie on one of `rings` (within `tolerance`;
// closed: the last side from the last point to the first) no more than
// `most` apart along it, and the other line lies one or two spacings
// over; the way may go on along another ring (or another part of the
// same one) where it crosses, once. The joined lines follow the rings'
// sides between them. A line
// whose ends lie on no ring stays as it is; a pen of colours of its own
// is left alone.
void ZigZag(LinePen& hatch, std::span<const std::span<const Pointf>> rings, double spacing, double most,
            double tolerance);
