#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <memory>

#include "export/output_formats.h"
#include "export/webp_animation.h"
#include "plot/design.h"
#include "plot/plot_model.h"

class CommandUi;
class QMimeData;
class QWidget;

// "Save as AutoCAD Script": an empty name asks with the selector. Writes the
// plot's points in a format of the script command (export/output_formats.h:
// a polyline script ".scr", an R12 DXF drawing ".dxf", G-code ".gcode" or
// HP-GL ".hpgl"), atomically; every failure is said. A name chosen in the
// selector for DXF, G-code or HP-GL is followed by the size and pen dialog.
// Both return where the user saved in the selector (the answer's path), for
// the caller to keep as the folder of the last save; empty when none was
// shown or it was cancelled.
QString SaveAsScript(QWidget* parent, CommandUi& ui, PlotLayers layers, QString fileName);

// "Save as Image": a format of the image command (PNG, JPEG or SVG) by the
// name's extension, the plot rendered anew at one pixel (SVG: one user unit)
// per plot unit (or in millimetres, as the size and pen dialog that follows
// a chosen SVG name says), or an animated WebP of the curve drawn by its
// rolling circle, of the frames `animation` asks; every failure is said. An
// SVG carries `design` when one is given, and opens as it.
QString SaveAsImage(QWidget* parent, CommandUi& ui, PlotLayers layers, QString fileName,
                    const AnimationRequest& animation = {}, const Design* design = nullptr);

// "Export for Plotter or Laser": the formats that take a size and a pen
// (SVG, DXF, G-code, HP-GL and theta-rho, as the table's rows say), each followed by
// the size and pen dialog when its name was chosen in the selector.
QString ExportForPlotter(QWidget* parent, CommandUi& ui, PlotLayers layers, QString fileName,
                         const Design* design = nullptr);

// What Edit > Copy puts on the clipboard: the picture as "Save as Image"
// writes it, a PNG image (also as image data, for programs that take only
// that) and an SVG (image/svg+xml) carrying `design` when one is given.
// Nothing, and the reason in `error`, when either cannot be made.
std::unique_ptr<QMimeData> PictureMimeData(PlotLayers layers, const Design* design, Error& error);

// The same in two halves: the costly encoding, which any thread may run,
// and the clipboard's data made of it, on the window's thread.
struct EncodedPicture {
  QByteArray png;
  QByteArray svg;
  QImage image;  // the PNG decoded
};
std::optional<EncodedPicture> EncodePicture(PlotLayers layers, const Design* design, Error& error);
std::unique_ptr<QMimeData> PictureMimeData(const EncodedPicture& picture);

// The formats a save command writes, for its button's tooltip:
// "PNG file (.png), JPEG file (.jpg) or SVG file (.svg)".
QString SaveFormatList(SaveCommand command);
