/*
 * Takes plot layers to paper: PrintPlot renders them into the image printObject holds, builds a
 * report on it and opens a preview, whose callback runs PrintReport to confirm and print. A
 * failure at either stage is shown as a message over the parent window.
 */
#include "print/print_plot.h"

#include <QPrinter>

#include "print/print_ui.h"
#include "print/report.h"
#include "print/report_layout.h"
#include "toolkit/command_ui.h"
#include "toolkit/error_text.h"

void PrintReport(QWidget* parent, PrintUi& printUi, CommandUi& ui, const Report& report) {
  QPrinter printer(QPrinter::HighResolution);
  Report::SetUpPrintJob(printer);
  if (!printUi.ConfirmPrint(parent, printer, Report::PageCount())) return;
  if (!report.Print(printer)) {
    const Error error =
        Error::WithDetail(ErrorCode::kPrinterFailed, printer.outputFileName().toStdString());
    ui.Exclaim(parent, PrintFailureText(error));
  }
}

void PrintPlot(QWidget* parent, PrintUi& printUi, CommandUi& ui, PlotLayers layers,
               std::unique_ptr<PrintObject>& printObject) {
  // Checked before the image is touched, so a refused plot leaves the last print's image as it
  // was.
  if (!layers.IsFinite()) {
    ui.Exclaim(parent, PrintFailureText(Error(ErrorCode::kNotFinite)));
    return;
  }
  if (!printObject) printObject = std::make_unique<PrintObject>();
  // Painted over the last print's image: at most one is held, and its
  // memory is already mapped.
  if (!RenderReportPlot(layers, printObject->plot)) {
    ui.Exclaim(parent,
               PrintFailureText(Error::WithNumber(ErrorCode::kPrintImageMemory, kReportPlotDots)));
    return;
  }
  const Report report(printObject->plot);
  // The callback refers to this call's report and arguments, so it must not run after PrintPlot
  // returns.
  printUi.Preview(parent, report,
                  [&](QWidget* dialogParent) { PrintReport(dialogParent, printUi, ui, report); });
}
