#pragma once

#include <QString>

#include "plot/plot_model.h"

class CommandUi;
class QWidget;

// "Save as AutoCAD Script": an empty name asks with the selector. Writes the
// plot's points in a format of the script command (export/output_formats.h:
// a polyline script ".scr" or an R12 DXF drawing ".dxf"), atomically; every
// failure is said.
void SaveAsScript(QWidget* parent, CommandUi& ui, const PlotModel& model, QString fileName);

// "Save as Image": a format of the image command (PNG, JPEG or SVG) by the
// name's extension, the plot rendered anew at one pixel (SVG: one user unit)
// per plot unit; every failure is said.
void SaveAsImage(QWidget* parent, CommandUi& ui, const PlotModel& model, QString fileName);
