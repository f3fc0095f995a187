#include "print/print_plot.h"

#include <QCoreApplication>
#include <QPrinter>

#include "export/command_ui.h"
#include "print/print_ui.h"
#include "print/report.h"
#include "print/report_layout.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Orbiloq", text); }

QString NotPrinted(const QString& reason) {
  return Tr("Plot has not been printed") + QLatin1Char('\n') + reason;
}

}  // namespace

void PrintReport(QWidget* parent, PrintUi& printUi, CommandUi& ui, const Report& report) {
  QPrinter printer(QPrinter::HighResolution);
  Report::SetUpPrintJob(printer);
  if (!printUi.ConfirmPrint(parent, printer, Report::PageCount())) return;
  if (!report.Print(printer)) {
    const QString file = printer.outputFileName();
    ui.Exclaim(parent, NotPrinted(file.isEmpty() ? Tr("The printer could not be written to.")
                                                 : Tr("\"%1\" could not be written.").arg(file)));
  }
}

void PrintPlot(QWidget* parent, PrintUi& printUi, CommandUi& ui, const PlotModel& model,
               std::unique_ptr<PrintObject>& printObject) {
  if (!model.IsFinite()) {
    ui.Exclaim(parent, NotPrinted(Tr("The curve has coordinates that are not finite numbers.")));
    return;
  }
  if (!printObject) printObject = std::make_unique<PrintObject>();
  // Painted over the last print's image: at most one is held, and its
  // memory is already mapped.
  if (!RenderReportPlot(model, printObject->plot)) {
    ui.Exclaim(parent, NotPrinted(Tr("There is not enough memory for the plot image of %1 × %1 "
                                     "pixels.")
                                      .arg(kReportPlotDots)));
    return;
  }
  const Report report(printObject->plot);
  printUi.Preview(parent, report,
                  [&](QWidget* dialogParent) { PrintReport(dialogParent, printUi, ui, report); });
}
