#pragma once

#include <string>

#include "base/error.h"
#include "base/text_sink.h"
#include "plot/plot_model.h"

// The AutoCAD script of the plot: per curve "PLINE", one "x,y" line per
// point (the closing repeat included) and an empty line that ends the
// command. ASCII with line feeds only. ErrorCode::kNotFinite when a
// coordinate is not a finite number: such a script would not draw.
Result<std::string> BuildScript(PlotLayers layers);
// The same text into `out`, as it is made; stops early once `out` fails.
Error WriteScript(PlotLayers layers, TextSink& out);
