#pragma once

#include <memory>

#include "paint/image_buffer.h"
#include "plot/plot_model.h"

class CommandUi;
class PrintUi;
class QWidget;

// The plot image of the last print, kept for the report that refers to it.
// In Qt's byte order, so the page's QImage shares its pixels.
struct PrintObject {
  ImageBuffer plot{PixelOrder::Bgra};
};

// "Print": the plot on a square of 7 1/3 inches, centred on the printer's
// page, in a preview from which the system's print dialog prints it. `printObject` is made on first use and
// keeps the last image. Failures of our own are said through `ui`.
void PrintPlot(QWidget* parent, PrintUi& printUi, CommandUi& ui, PlotLayers layers,
               std::unique_ptr<PrintObject>& printObject);

// The print dialog for `report` and, when confirmed, the printout.
class Report;
void PrintReport(QWidget* parent, PrintUi& printUi, CommandUi& ui, const Report& report);
