#include "print/report.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

Report::Report(const ImageBuffer& plot)
    : plot_(plot.Data(), plot.Width(), plot.Height(), plot.Stride(),
            plot.Order() == PixelOrder::Bgra ? QImage::Format_RGB32
                                             : QImage::Format_RGBA8888_Premultiplied) {}

void Report::SetUpPreviewPage(QPrinter& printer) {
  // The printer's own paper and margins, as the print dialog starts with
  // them: the preview shows the page that prints.
  printer.setPageOrientation(QPageLayout::Portrait);
  printer.setDocName(QStringLiteral("Report"));
}

void Report::SetUpPrintJob(QPrinter& printer) {
  printer.setDocName(QStringLiteral("Report"));
  printer.setPageOrientation(QPageLayout::Portrait);
  printer.setFromTo(1, PageCount());
  printer.setPrintRange(QPrinter::AllPages);
}

void Report::PaintPage(QPainter& painter, PageOrigin origin) const {
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // PDF output (and so the print path) would otherwise store JPEG, whose
  // ringing blurs the very edges printed at full resolution.
  painter.setRenderHint(QPainter::LosslessImageRendering);
  const QRectF target(origin.x + kReportPlotLeft, origin.y + kReportPlotTop, kReportPlotDots,
                      kReportPlotDots);
  painter.drawImage(target, plot_);
}

bool Report::Print(QPrinter& printer) const {
  const int first = printer.fromPage() > 0 ? printer.fromPage() : 1;
  const int last = printer.toPage() > 0 ? std::min(printer.toPage(), PageCount()) : PageCount();
  // A PDF file gets its copies from us; a printer makes them itself.
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // Device pixels start at the printable area's top-left.
  const double pixelsPerDot = double(printer.resolution()) / kReportDpi;
  const PageOrigin origin = CenterOnPrintable(printer.width() / pixelsPerDot,
                                              printer.height() / pixelsPerDot, kReportPageDots,
                                              kReportPageDots);
  // What lies beyond the printable area is cut off, not drawn into the margins.
  painter.setClipRect(QRect(0, 0, printer.width(), printer.height()));
  painter.scale(pixelsPerDot, pixelsPerDot);
  bool started = false;
  bool written = true;
  for (int copy = 0; copy < copies && written; ++copy) {
    for (int page = first; page <= last && written; ++page) {
      if (started) written = printer.newPage();
      if (!written) break;
      started = true;
      PaintPage(painter, origin);
    }
  }
  const bool ended = painter.end();
  return written && ended && printer.printerState() != QPrinter::Error;
}
