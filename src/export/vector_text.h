#pragma once

#include <string>

#include "base/error.h"
#include "base/text_sink.h"
#include "export/plotter_options.h"
#include "plot/plot_model.h"

// The plot as an SVG document of exactly the picture RenderPlotImage paints:
// a x a user units (a = ExportImageSide), one unit a pixel. ErrorCode::
// kNotFinite when the extent or a point is not finite, kSvgTooLarge when the
// side does not fit the image range.
// With options in millimetres (a size or lines only) the document is
// options.WidthMm() wide on paper, one user unit a millimetre; lines only,
// it is the curves' strokes alone (BuildLinesSvg). A tolerance simplifies
// each curve first and is stated in a comment.
// Each named layer is a group that vector editors show as a layer.
Result<std::string> BuildSvg(PlotLayers layers, const PlotterOptions& options = {});
// The same document into `out` as it is made, `prologue` right inside its
// root element (the design it carries); stops early once `out` fails.
Error WriteSvg(PlotLayers layers, const PlotterOptions& options, TextSink& out, const std::string& prologue = {});

// The plot's curves as an ASCII DXF (R12): a header with the drawing's
// extents, then per curve one POLYLINE of VERTEX entities through the
// script's points, in plot units. A named plot's curves lie on a DXF layer
// of its own (DxfLayerNames), coloured with the AutoCAD colour nearest to
// the first curve's line colour; an unnamed plot's on layer 0. A curve
// whose last point repeats its first is written without the repeat and
// marked closed.
// Numbers in the script's format; line feeds only. ErrorCode::kNotFinite
// when a coordinate is not finite (or, in millimetres, the picture has no
// size).
// In millimetres (a size or lines only) the header says so ($INSUNITS 4,
// $MEASUREMENT 1) and every coordinate is scaled from the picture's square
// to options.WidthMm(), still centred on the plot's origin. A tolerance
// simplifies each curve first and is stated in a comment (group 999).
Result<std::string> BuildDxf(PlotLayers layers, const PlotterOptions& options = {});
// The same text into `out` as it is made; stops early once `out` fails.
Error WriteDxf(PlotLayers layers, const PlotterOptions& options, TextSink& out);
