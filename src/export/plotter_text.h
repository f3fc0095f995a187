#pragma once

#include <optional>
#include <string>

#include "base/text_sink.h"
#include "export/plotter_options.h"
#include "lines/line_document.h"

// G-code for a pen plotter or a laser: millimetres (G21), absolute (G90),
// Y up, the origin at the box's lower-left corner or its centre. Per pen a
// block (its name in a comment, M0 before it when pens are changed by hand),
// per line: a travel with the pen up, the pen down, G1 moves at the feed
// rate back to the start, the pen up. Nothing when the options are not
// valid (a pen command of more than one line above all). Expects lines
// in millimetres, Y up.
std::optional<std::string> BuildGcode(const LineDocument& lines, const PlotterOptions& options);
// The same text into `sink` as it is made (false: the options are not
// valid, nothing written); stops early once `sink` fails.
bool WriteGcode(const LineDocument& lines, const PlotterOptions& options, TextSink& sink);

// HP-GL: IN, per pen SP1, SP2, ..., PU to each line's start and PD through
// it, 40 plotter units a millimetre, whole numbers, the origin at the box's
// lower-left corner; SP0 at the end puts the pen away. Expects lines
// in millimetres, Y up.
std::string BuildHpgl(const LineDocument& lines);
void WriteHpgl(const LineDocument& lines, TextSink& sink);

// An SVG of strokes only: width and height in millimetres, one user unit a
// millimetre, each line a stroke of its pen's colour `penMm` wide with
// fill="none", no background. Expects lines in millimetres, Y down.
std::string BuildLinesSvg(const LineDocument& lines, double penMm);
// The same document into `sink`, `prologue` right inside its root element.
void WriteLinesSvg(const LineDocument& lines, double penMm, TextSink& sink, const std::string& prologue);

// Plotter units in a millimetre.
inline constexpr int kHpglUnitsPerMm = 40;
