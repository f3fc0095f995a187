#pragma once

#include <optional>
#include <string>

#include "plot/plot_model.h"

// The AutoCAD script of the plot: per curve "PLINE", one "x,y" line per
// point (the closing repeat included) and an empty line that ends the
// command. ASCII with line feeds only. Nothing when a coordinate is not a
// finite number: such a script would not draw.
std::optional<std::string> BuildScript(const PlotModel& model);
