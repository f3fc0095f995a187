#include <QAction>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QToolBar>
#include <cmath>
#include <sys/resource.h>

#include "app/orbiloq.h"
#include "close_enough.h"
#include "toolkit/command_ui.h"
#include "fake_print_ui.h"
#include "toolkit/fake_command_ui.h"
#include "paint/buffer_painter.h"
#include "plot/render_plot.h"
#include "print/print_plot.h"
#include "print/report.h"
#include "plot_models.h"
#include "run_tool.h"

namespace {

// The first-start plot with a hairline, so the back disc's edge is the ink's.
PlotModel ThinModel() {
  CurveParams p;
  p.penWidth = 1;
  return RebuiltModel(p);
}

// Where the back disc lies on the report page, in dots.
struct Disc {
  double cx, cy, r;
};
Disc DiscOnPage(const PlotModel& model) {
  const int side = ExportImageSide(model);
  const double dotsPerUnit = double(kReportPlotDots) / side;
  return {kReportPlotLeft + (side / 2) * dotsPerUnit, kReportPlotTop + (side / 2) * dotsPerUnit,
          model.extent * dotsPerUnit};
}

// Page 1 of a PDF as poppler draws it; `crop` in pixels at `dpi`.
QImage Rasterise(const QString& pdf, int dpi, const QRect& crop = QRect()) {
  const QString prefix = pdf + QStringLiteral("-r%1").arg(dpi);
  QStringList args = {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-png", "-singlefile"};
  if (!crop.isNull())
    args << "-x" << QString::number(crop.x()) << "-y" << QString::number(crop.y()) << "-W"
         << QString::number(crop.width()) << "-H" << QString::number(crop.height());
  RunTool(QStringLiteral("pdftoppm"), args << pdf << prefix);
  const QImage image(prefix + ".png");
  if (image.isNull()) QTest::qFail(qPrintable("no page image from " + pdf), __FILE__, __LINE__);
  return image.convertToFormat(QImage::Format_RGB32);
}

bool Inked(QRgb c) { return qRed(c) < 235 || qGreen(c) < 235 || qBlue(c) < 235; }

// First and last inked pixel of a row or column through (x, y); -1 if none.
std::pair<int, int> InkSpan(const QImage& image, int x, int y, bool horizontal) {
  const int n = horizontal ? image.width() : image.height();
  int first = -1, last = -1;
  for (int i = 0; i < n; ++i) {
    if (Inked(horizontal ? image.pixel(i, y) : image.pixel(x, i))) {
      if (first < 0) first = i;
      last = i;
    }
  }
  return {first, last};
}

// Checks the back disc on a page rasterised at `dpi` whose printable area
// (in dots on the paper) is `area`, the report page centred on it: the
// page's middle on the area's middle. The disc's parts beyond the area must
// be cut off, not squeezed in.
void CheckDisc(const QImage& page, int dpi, const QRectF& area, const PlotModel& model) {
  const double k = dpi / double(kReportDpi);
  const Disc d = DiscOnPage(model);
  const double pageLeft = area.center().x() - kReportPageDots / 2.0;
  const double pageTop = area.center().y() - kReportPageDots / 2.0;
  const double cx = pageLeft + d.cx, cy = pageTop + d.cy;
  const auto [left, right] = InkSpan(page, int(cx * k), int(cy * k), true);
  const auto [top, bottom] = InkSpan(page, int(cx * k), int(cy * k), false);
  // The hairline reaches a little past the disc, and poppler's downsampling
  // spreads an edge by a pixel: 16 dots at 100 dpi.
  const double tolerance = 16.0 * k;
  QCOMPARE_NEAR(left, std::max(cx - d.r, area.left()) * k, tolerance);
  QCOMPARE_NEAR(right + 1, std::min(cx + d.r, area.right()) * k, tolerance);
  QCOMPARE_NEAR(top, std::max(cy - d.r, area.top()) * k, tolerance);
  QCOMPARE_NEAR(bottom + 1, std::min(cy + d.r, area.bottom()) * k, tolerance);

  // Across the disc's middle, where the export image is flat, the page
  // shows its colours, red and blue in their places.
  const std::optional<ImageBuffer> image = RenderPlotImage(model);
  QVERIFY(image);
  const int mid = image->Width() / 2;
  int compared = 0;
  bool redNotBlue = false;
  for (int i = -6; i <= 6; ++i) {
    const int x = mid + int(i / 10.0 * model.extent);
    bool flat = true;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const ImageBuffer::Rgba n = image->Pixel(x + dx, mid + dy);
        const ImageBuffer::Rgba c = image->Pixel(x, mid);
        flat = flat && std::abs(n.r - c.r) + std::abs(n.g - c.g) + std::abs(n.b - c.b) < 12;
      }
    const double px = cx + (x - mid) * double(kReportPlotDots) / image->Width();
    if (!flat || px < area.left() || px >= area.right()) continue;
    const ImageBuffer::Rgba want = image->Pixel(x, mid);
    const QRgb got = page.pixel(int(px * k), int(cy * k));
    QCOMPARE_NEAR(qRed(got), want.r, 10);
    QCOMPARE_NEAR(qGreen(got), want.g, 10);
    QCOMPARE_NEAR(qBlue(got), want.b, 10);
    redNotBlue = redNotBlue || std::abs(want.r - want.b) > 60;
    ++compared;
  }
  QVERIFY(compared >= 5);
  QVERIFY(redNotBlue);
}

QString PdfInfo(const QString& pdf) { return RunTool(QStringLiteral("pdfinfo"), {pdf}); }

// Lowers the address space this process may use, as a full memory would.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(rlim_t extra) {
    getrlimit(RLIMIT_AS, &saved_);
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    rlimit low = saved_;
    low.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + extra;
    active_ = pages > 0 && setrlimit(RLIMIT_AS, &low) == 0;
  }
  ~AddressSpaceLimit() {
    if (active_) setrlimit(RLIMIT_AS, &saved_);
  }
  bool Active() const { return active_; }

 private:
  rlimit saved_{};
  bool active_ = false;
};

}  // namespace

class TestPrint : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString Pdf(const QString& name) const { return dir_.filePath(name + ".pdf"); }

 private slots:
  void CentringOnThePrintableArea_data() {
    QTest::addColumn<QSizeF>("printable");  // dots
    QTest::addColumn<QPointF>("origin");
    QTest::newRow("letter, quarter-inch margins") << QSizeF(4800, 6300) << QPointF(200, 950);
    // 195 x 262 mm
    QTest::newRow("A4, uneven margins") << QSizeF(195 / 25.4 * 600, 262 / 25.4 * 600)
                                        << QPointF((195 / 25.4 * 600 - 4400) / 2,
                                                   (262 / 25.4 * 600 - 4400) / 2);
    QTest::newRow("narrower and shorter") << QSizeF(2700, 3000) << QPointF(-850, -700);
    QTest::newRow("the page itself") << QSizeF(4400, 4400) << QPointF(0, 0);
  }
  void CentringOnThePrintableArea() {
    QFETCH(QSizeF, printable);
    QFETCH(QPointF, origin);
    const PageOrigin o =
        CenterOnPrintable(printable.width(), printable.height(), kReportPageDots, kReportPageDots);
    QCOMPARE_NEAR(o.x, origin.x(), 1e-9);
    QCOMPARE_NEAR(o.y, origin.y(), 1e-9);
  }

  // The page's plot is the export image's picture at 600 dpi, whatever its size.
  void PlotIsTheExportPictureAtSevenInches_data() {
    QTest::addColumn<PlotModel>("model");
    QTest::newRow("first start") << RebuiltModel(CurveParams());
    CurveParams flat;
    flat.family = Hypocycloid;
    flat.gradientFill = false;
    flat.valueP = 3;
    flat.baseRadius = 40;
    QTest::newRow("small flat hypocycloid") << RebuiltModel(flat);
  }
  void PlotIsTheExportPictureAtSevenInches() {
    QFETCH(PlotModel, model);
    const std::optional<ImageBuffer> plot = RenderReportPlot(model);
    const std::optional<ImageBuffer> image = RenderPlotImage(model);
    QVERIFY(plot && image);
    QCOMPARE(plot->Width(), kReportPlotDots);
    QCOMPARE(plot->Height(), kReportPlotDots);
    const int side = image->Width();
    const double k = double(kReportPlotDots) / side;
    int compared = 0;
    for (int y = 1; y < side - 1; y += 7) {
      for (int x = 1; x < side - 1; x += 7) {
        // Only where the picture is flat: edges land on other pixels.
        const ImageBuffer::Rgba c = image->Pixel(x, y);
        bool flat = true;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const ImageBuffer::Rgba n = image->Pixel(x + dx, y + dy);
            flat = flat && std::abs(n.r - c.r) + std::abs(n.g - c.g) + std::abs(n.b - c.b) < 12;
          }
        if (!flat) continue;
        const ImageBuffer::Rgba p = plot->Pixel(int((x + 0.5) * k), int((y + 0.5) * k));
        QVERIFY2(std::abs(p.r - c.r) < 12 && std::abs(p.g - c.g) < 12 && std::abs(p.b - c.b) < 12,
                 qPrintable(QString("at %1,%2").arg(x).arg(y)));
        ++compared;
      }
    }
    QVERIFY(compared > side * side / 49 / 2);
  }

  // The plot the print paints on every core, in Qt's byte order and over
  // the image of the last print, is exactly one painting of the whole
  // square on one thread.
  void PlotPaintedOnEveryCoreIsOnePainting_data() { PlotIsTheExportPictureAtSevenInches_data(); }
  void PlotPaintedOnEveryCoreIsOnePainting() {
    QFETCH(PlotModel, model);
    const int side = ExportImageSide(model);
    ImageBuffer whole(kReportPlotDots, kReportPlotDots);
    {
      BufferPainter painter(whole, double(kReportPlotDots) / side);
      RenderPlot(painter, model, side, side);
    }
    ImageBuffer plot(PixelOrder::Bgra);
    QVERIFY(RenderReportPlot(ThinModel(), plot));
    const uint8_t* last = plot.Data();
    QVERIFY(RenderReportPlot(model, plot));
    QCOMPARE(plot.Data(), last);
    QCOMPARE(plot.Order(), PixelOrder::Bgra);
    QCOMPARE(plot.Width(), kReportPlotDots);
    QCOMPARE(plot.Height(), kReportPlotDots);
    for (int y = 0; y < kReportPlotDots; ++y) {
      const uint8_t* want = whole.Row(y);
      const uint8_t* got = plot.Row(y);
      for (int x = 0; x < kReportPlotDots * 4; x += 4) {
        if (got[x] != want[x + 2] || got[x + 1] != want[x + 1] || got[x + 2] != want[x] ||
            got[x + 3] != want[x + 3])
          QFAIL(qPrintable(QString("differs at %1,%2").arg(x / 4).arg(y)));
      }
    }
  }

  // The preview's page is the printer's paper (A4 or Letter, as Qt has it),
  // not the report's square: the job "Report", the square centred on the
  // printable area, the plot 7 inches at its top, as it prints.
  void ThePageAsPreviewed() {
    const PlotModel model = ThinModel();
    ImageBuffer plot(PixelOrder::Bgra);
    QVERIFY(RenderReportPlot(model, plot));
    const Report report(plot);
    QPrinter printer(QPrinter::HighResolution);
    const QPageLayout paper = printer.pageLayout();
    QVERIFY2(paper.pageSize().id() == QPageSize::A4 || paper.pageSize().id() == QPageSize::Letter,
             qPrintable(paper.pageSize().name()));
    Report::SetUpPreviewPage(printer);
    QCOMPARE(printer.pageLayout().fullRect(QPageLayout::Point), paper.fullRect(QPageLayout::Point));
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Pdf("preview"));
    printer.setPageLayout(paper);
    QVERIFY(report.Print(printer));

    const QString info = PdfInfo(Pdf("preview"));
    const QSizeF points = paper.fullRect(QPageLayout::Point).size();
    QVERIFY2(info.contains(QRegularExpression(QString("Page size:\\s+%1 x %2 pts").arg(points.width()).arg(points.height()))),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Title:\\s+Report\\n")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
    // Stored lossless at one pixel per dot.
    const QString images = RunTool(QStringLiteral("pdfimages"), {"-list", Pdf("preview")});
    QVERIFY2(images.contains(QRegularExpression("\\n\\s*1\\s+0\\s+image\\s+4200\\s+4200\\s+rgb\\s+3\\s+8\\s+image\\s")),
             qPrintable(images));
    const QImage page = Rasterise(Pdf("preview"), 100);
    const QSizeF inches = paper.fullRect(QPageLayout::Inch).size();
    QCOMPARE_NEAR(page.width(), inches.width() * 100, 1);
    QCOMPARE_NEAR(page.height(), inches.height() * 100, 1);
    const QRectF area = paper.paintRect(QPageLayout::Inch);
    CheckDisc(page, 100,
              QRectF(area.x() * kReportDpi, area.y() * kReportDpi, area.width() * kReportDpi,
                     area.height() * kReportDpi),
              model);
  }

  // Sharp at 600 dpi: the disc's edge goes from white to colour within a
  // pixel or two of the printout, not over the six of a screen-sized raster.
  void SharpAtSixHundredDpi() {
    const PlotModel model = ThinModel();
    FakeCommandUi ui;
    FakePrintUi printUi;
    printUi.pdfPath = Pdf("sharp");
    printUi.paper = QPageLayout(QPageSize(QSizeF(4400, 4400) / 600.0, QPageSize::Inch),
                                QPageLayout::Portrait, QMarginsF());
    std::unique_ptr<PrintObject> object;
    PrintPlot(nullptr, printUi, ui, model, object);
    QCOMPARE(ui.messages, QStringList());
    const Disc d = DiscOnPage(model);
    // Nine rows 10 dots apart across the disc's left edge, from one raster.
    const QImage rows = Rasterise(Pdf("sharp"), 600, QRect(int(d.cx - d.r) - 60, int(d.cy) - 40, 120, 81));
    QCOMPARE(rows.width(), 120);
    QCOMPARE(rows.height(), 81);
    int widest = 0;
    for (int y = 0; y <= 80; y += 10) {
      int between = 0;
      for (int x = 0; x < rows.width(); ++x) {
        const int red = qRed(rows.pixel(x, y));
        between += red > 30 && red < 225;
      }
      widest = std::max(widest, between);
    }
    QVERIFY2(widest <= 3, qPrintable(QString("edge %1 pixels wide").arg(widest)));
  }

  // Through the command: the print dialog's job and pages, and the page
  // centred on the printable area of the paper chosen there.
  void PrintedCentredOnThePaper_data() {
    QTest::addColumn<QPageLayout>("paper");
    QTest::newRow("letter") << QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                           QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    QTest::newRow("A4, uneven margins")
        << QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 20, 5, 15),
                       QPageLayout::Millimeter);
    QTest::newRow("narrower than the page")
        << QPageLayout(QPageSize(QSizeF(5, 6), QPageSize::Inch), QPageLayout::Portrait,
                       QMarginsF(0.25, 0.5, 0.25, 0.5), QPageLayout::Inch);
  }
  void PrintedCentredOnThePaper() {
    QFETCH(QPageLayout, paper);
    const PlotModel model = ThinModel();
    FakeCommandUi ui;
    FakePrintUi printUi;
    printUi.pdfPath = Pdf(QTest::currentDataTag());
    printUi.paper = paper;
    std::unique_ptr<PrintObject> object;
    PrintPlot(nullptr, printUi, ui, model, object);
    QCOMPARE(ui.messages, QStringList());
    QCOMPARE(printUi.previews, 1);
    QCOMPARE(printUi.dialogs, 1);
    QCOMPARE(printUi.jobName, QString("Report"));
    QCOMPARE(printUi.orientation, QPageLayout::Portrait);
    QCOMPARE(printUi.pageCount, 1);
    QCOMPARE(printUi.fromPage, 1);
    QCOMPARE(printUi.toPage, 1);

    const QString info = PdfInfo(printUi.pdfPath);
    QVERIFY2(info.contains(QRegularExpression("Title:\\s+Report\\n")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
    const int dpi = 100;
    const QImage page = Rasterise(printUi.pdfPath, dpi);
    const QSizeF inches = paper.fullRect(QPageLayout::Inch).size();
    QCOMPARE_NEAR(page.width(), inches.width() * dpi, 1);
    QCOMPARE_NEAR(page.height(), inches.height() * dpi, 1);
    const QRectF area = paper.paintRect(QPageLayout::Inch);
    CheckDisc(page, dpi,
              QRectF(area.x() * kReportDpi, area.y() * kReportDpi, area.width() * kReportDpi,
                     area.height() * kReportDpi),
              model);
  }

  void CancelPrintsNothing_data() {
    QTest::addColumn<bool>("pressPrint");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("cancel in the preview") << false << 0;
    QTest::newRow("cancel in the print dialog") << true << 1;
  }
  void CancelPrintsNothing() {
    QFETCH(bool, pressPrint);
    QFETCH(int, dialogs);
    const PlotModel model = ThinModel();
    FakeCommandUi ui;
    FakePrintUi printUi;
    printUi.pressPrint = pressPrint;
    printUi.confirm = false;
    printUi.pdfPath = Pdf(QTest::currentDataTag());
    std::unique_ptr<PrintObject> object;
    PrintPlot(nullptr, printUi, ui, model, object);
    QCOMPARE(printUi.previews, 1);
    QCOMPARE(printUi.dialogs, dialogs);
    QVERIFY(!QFile::exists(printUi.pdfPath));
    QCOMPARE(ui.messages, QStringList());
    // The plot image stays for the report, as after a print.
    QVERIFY(object);
    QCOMPARE(object->plot.Width(), kReportPlotDots);
  }

  void FailuresAreSaid_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("extent not finite") << "nan" << "not finite";
    QTest::newRow("out of memory") << "memory" << "not enough memory";
    QTest::newRow("file not writable") << "file" << "could not be written";
  }
  void FailuresAreSaid() {
    QFETCH(QString, failure);
    QFETCH(QString, message);
    PlotModel model = ThinModel();
    FakeCommandUi ui;
    FakePrintUi printUi;
    printUi.pdfPath = dir_.filePath("missing folder/x.pdf");
    std::unique_ptr<PrintObject> object;
    if (failure == "nan") model.extent = std::nan("");
    if (failure == "memory") {
      // Room for what the process holds, not for the plot's 70 MB.
      AddressSpaceLimit limit(16 << 20);
      QVERIFY(limit.Active());
      PrintPlot(nullptr, printUi, ui, model, object);
    } else {
      PrintPlot(nullptr, printUi, ui, model, object);
    }
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages[0].startsWith("Plot has not been printed\n") &&
                 ui.messages[0].contains(message),
             qPrintable(ui.messages[0]));
    QCOMPARE(printUi.previews, failure == "file" ? 1 : 0);
  }

  // The window: no print object before the first print; two prints give the
  // same page; with Zoom to Fit on the plot still measures 7 inches.
  void WindowPrints() {
    Orbiloq window;
    FakeCommandUi ui;
    FakePrintUi printUi;
    window.SetCommandUi(&ui);
    window.SetPrintUi(&printUi);
    window.Panel().edPenWidth->SetData(Value::FromInt(1));
    window.resize(900, 700);
    window.BuildPlot();
    QVERIFY(!window.LastPrint());

    printUi.pdfPath = Pdf("window 1");
    window.Panel().btnPrint->click();
    QVERIFY(window.LastPrint());
    QCOMPARE(window.LastPrint()->plot.Width(), kReportPlotDots);
    printUi.pdfPath = Pdf("window 2");
    window.PrintPlot();
    QCOMPARE(printUi.previews, 2);
    const QImage first = Rasterise(Pdf("window 1"), 50);
    QVERIFY(!first.isNull());
    QCOMPARE(Rasterise(Pdf("window 2"), 50), first);

    window.Panel().optZoom->SetData(Value::FromInt(1));
    // The window shown, so that its plot view follows its size; the view
    // as wide as before the layer list stood beside it.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize panels(Zoomed(LayerPanel::kDesignWidth, window.Zoom().x), 0);
    for (const QSize size : {QSize(900, 700), QSize(700, 520)}) {
      window.resize(size + panels);
      QTRY_COMPARE(window.size(), size + panels);
      window.BuildPlot();
      const PlotModel model = window.Plot().at(0);
      printUi.pdfPath = Pdf(QStringLiteral("zoom %1").arg(size.width()));
      printUi.paper = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                  QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
      window.PrintPlot();
      const QImage page = Rasterise(printUi.pdfPath, 100);
      CheckDisc(page, 100, QRectF(150, 150, 4800, 6300), model);
      // The disc fills nearly the whole 7 inches, the 20-unit border aside.
      const Disc d = DiscOnPage(model);
      QVERIFY(2 * d.r > 0.9 * kReportPlotDots);
    }
    QCOMPARE(ui.messages, QStringList());
  }

  // Qt's preview made ours: title, size, zoom, the buttons.
  void DesktopPreview() {
    QPrinter printer(QPrinter::HighResolution);
    Report::SetUpPreviewPage(printer);
    QPrintPreviewDialog dialog(&printer);
    ImageBuffer plot(PixelOrder::Bgra);
    QVERIFY(RenderReportPlot(ThinModel(), plot));
    const Report report(plot);
    int painted = 0;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* p) {
      ++painted;
      QVERIFY(report.Print(*p));
    });
    int printed = 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    SetUpPreview(dialog, screen, [&] { ++printed; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.windowTitle(), QString("Report"));
    QCOMPARE(dialog.size(), screen->availableGeometry().size() * 4 / 5);
    QPrintPreviewWidget* view = dialog.findChild<QPrintPreviewWidget*>();
    QVERIFY(view);
    // The whole page in sight from the start, and Fit Page pressed as it is.
    QCOMPARE(view->zoomMode(), QPrintPreviewWidget::FitInView);
    QTRY_VERIFY(painted > 0);
    QCOMPARE(view->pageCount(), 1);
    QAction* fit = nullptr;
    for (QAction* a : dialog.findChildren<QAction*>())
      if (a->text() == "Fit page") fit = a;
    QVERIFY(fit && fit->isChecked());
    auto* pages = view->findChild<QGraphicsView*>();
    QVERIFY(pages);
    QTRY_VERIFY(!pages->scene()->items().isEmpty());
    const QRect page = pages->mapFromScene(pages->scene()->itemsBoundingRect()).boundingRect();
    QVERIFY2(pages->viewport()->rect().contains(page),
             qPrintable(QString("page %1x%2 in %3x%4").arg(page.width()).arg(page.height())
                            .arg(pages->viewport()->width()).arg(pages->viewport()->height())));
    QVERIFY(page.height() > pages->viewport()->height() / 2);
    // The printer's own paper, taller than wide, as the print dialog
    // starts with it.
    const QRectF paper = QPrinter(QPrinter::HighResolution).pageLayout().fullRect(QPageLayout::Point);
    QCOMPARE(printer.pageLayout().fullRect(QPageLayout::Point), paper);
    QVERIFY(paper.width() < paper.height());

    QAction* print = nullptr;
    QAction* cancel = nullptr;
    for (QAction* a : dialog.findChild<QToolBar*>()->actions()) {
      if (!a->isVisible()) continue;
      QVERIFY2(!a->text().contains("PDF") && a->text() != "Page setup", qPrintable(a->text()));
      if (a->text() == "Print") print = a;
      if (a->text() == "Cancel") cancel = a;
    }
    QVERIFY(print && cancel);
    // Only our print path runs: no dialog of the preview's own opens.
    QStringList strays;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &dialog, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal != &dialog) {
        strays << modal->metaObject()->className();
        modal->close();
      }
    });
    watch.start(50);
    print->trigger();
    // A dialog of the preview's own would be modal and seen by the watch
    // before the preview closes.
    QTRY_VERIFY(!dialog.isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(strays, QStringList());
    QCOMPARE(printed, 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());

    dialog.show();
    cancel->trigger();
    QCOMPARE(printed, 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }
};

QTEST_MAIN(TestPrint)
#include "test_print.moc"
