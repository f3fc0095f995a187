#pragma once

#include <QPageLayout>
#include <QPrinter>
#include <optional>

#include "print/print_ui.h"

// Presses the preview's buttons and answers the print dialog as a user
// would have, printing to a PDF file; records what it was shown.
struct FakePrintUi : PrintUi {
  bool pressPrint = true;   // in the preview; false: Cancel
  bool confirm = true;      // in the print dialog
  QString pdfPath;          // the file the user prints to
  std::optional<QPageLayout> paper;  // the paper chosen; the printer's default if none
  int previews = 0;
  int dialogs = 0;
  int pageCount = 0;
  QString jobName;
  QPageLayout::Orientation orientation = QPageLayout::Landscape;
  int fromPage = -1, toPage = -1;

  void Preview(QWidget*, const Report&, const std::function<void(QWidget*)>& print) override {
    ++previews;
    if (pressPrint) print(nullptr);
  }
  bool ConfirmPrint(QWidget*, QPrinter& printer, int pages) override {
    ++dialogs;
    pageCount = pages;
    jobName = printer.docName();
    orientation = printer.pageLayout().orientation();
    fromPage = printer.fromPage();
    toPage = printer.toPage();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    if (paper) printer.setPageLayout(*paper);
    return confirm;
  }
};
