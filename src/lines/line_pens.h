#pragma once

#include <cstdint>

#include "lines/line_document.h"

// The layer's line is its first pen. A layer whose line runs through a palette (PlotModel::palette) drawn by a
// machine with real inks: its pen split into at most `pens` pens (0: one a
// stop of the palette, PenColors), each run of the line going to the pen
// nearest its colour in OKLab. The pens follow the palette's order, each
// named after the layer and numbered, and a pen no run goes to is left
// out; the pens of hatched fills stay after them. With `pens` given, a rosette shaded from one colour to another
// (lastLineColor) is split the same way; every other layer stays as it is.
void SplitIntoPens(LineDocument& lines, int32_t pens);
