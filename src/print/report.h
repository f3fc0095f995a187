#pragma once

#include <QImage>

#include "paint/image_buffer.h"
#include "print/report_layout.h"

class QPainter;
class QPrinter;

// The one-page report of a print: the plot at its place on the square page.
// It only refers to the plot's pixels, which must outlive it.
class Report {
 public:
  explicit Report(QImage plot) : plot_(std::move(plot)) {}
  // Shares the pixels of `plot`, opaque as RenderPlot leaves them. In BGRA
  // order they are Qt's RGB32, which the preview's and the printers' paint
  // engines take as they are, with no converted copy of the whole image.
  explicit Report(const ImageBuffer& plot);

  static constexpr int PageCount() { return 1; }

  // A printer for the preview: the printer's paper (A4 or Letter, as Qt has
  // it) with its margins, the report's page centred on the printable area
  // as it prints.
  static void SetUpPreviewPage(QPrinter& printer);
  // The printer for the print dialog: job name, portrait, the report's pages.
  static void SetUpPrintJob(QPrinter& printer);

  // The page on a painter whose unit is one dot, its top-left at `origin`.
  void PaintPage(QPainter& painter, PageOrigin origin) const;
  // Every selected page onto `printer`, drawn unscaled in dots and centred
  // on its printable area. False when the printer could not be written to.
  bool Print(QPrinter& printer) const;

 private:
  QImage plot_;
};
