#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QHelpEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QSignalSpy>
#include <QTest>
#include <clocale>
#include <cstdio>
#include <string>
#include <set>
#include <tuple>

#include "app/orbiloq.h"
#include "app/repeat_dialog.h"
#include "app/shown_window.h"
#include "plot/curve.h"
#include "plot/curve_presets.h"
#include "plot/plot_model.h"
#include "toolkit/pos_layout.h"
#include "close_enough.h"
#include "toolkit/fake_command_ui.h"

Q_DECLARE_METATYPE(HPos)
Q_DECLARE_METATYPE(VPos)

namespace {

QString Text(SpinField* f) { return f->findChild<QLineEdit*>()->text(); }

using Shown = ShownWindow;

const CurveParams& NamedPreset(const char* title) {
  for (const CurvePreset& p : CurvePresets())
    if (QString::fromUtf8(p.title) == QString::fromUtf8(title)) return p.params;
  qFatal("no preset %s", title);
}

QAction* MenuAction(Orbiloq& w, const QString& text) {
  for (QAction* a : w.MenuBar().findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

auto CurveInputs(const CurveParams& c) {
  return std::make_tuple(c.family, c.valueP, c.valueQ, c.baseRadius, c.drawRadius, c.penWidth, c.gradientFill,
                         c.lineColor.word, c.fillMain1.word, c.fillMain2.word, c.fillBack1.word,
                         c.fillBack2.word);
}

size_t PointCount(const Orbiloq& w) { return w.Plot().at(0).curves.at(0).points.size(); }

// The C library's and Qt's number locale for one test, put back on leaving
// whatever way the test ends.
class NumericLocale {
 public:
  NumericLocale(const char* name, QLocale::Language language) {
    const char* current = setlocale(LC_NUMERIC, nullptr);
    oldName_ = current ? current : "C";
    isSet_ = setlocale(LC_NUMERIC, name) != nullptr;
    if (isSet_) QLocale::setDefault(QLocale(language));
  }
  ~NumericLocale() {
    setlocale(LC_NUMERIC, oldName_.c_str());
    QLocale::setDefault(oldQt_);
  }
  NumericLocale(const NumericLocale&) = delete;
  NumericLocale& operator=(const NumericLocale&) = delete;
  bool IsSet() const { return isSet_; }

 private:
  std::string oldName_;
  QLocale oldQt_;
  bool isSet_ = false;
};

std::string PrintfFixed2(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%0.2f", v);
  return buf;
}

}  // namespace

// Where the text of a check box, a radio button or a label ends, from its
// left edge.
int TextEnd(QWidget* item) {
  if (auto* label = qobject_cast<QLabel*>(item)) {
    const int text = label->fontMetrics().horizontalAdvance(label->text());
    return label->alignment() & Qt::AlignHCenter ? (label->width() + text) / 2 : text;
  }
  auto* button = qobject_cast<QAbstractButton*>(item);
  const bool radio = qobject_cast<QRadioButton*>(item) != nullptr;
  const QStyle* style = button->style();
  return style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, button) +
         style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, button) +
         button->fontMetrics().horizontalAdvance(button->text());
}

QString TextOf(QWidget* item) {
  if (auto* label = qobject_cast<QLabel*>(item)) return label->text();
  return qobject_cast<QAbstractButton*>(item)->text();
}

class TestWindow : public QObject {
  Q_OBJECT

 private slots:
  void DefaultsAndFirstPlot() {
    Orbiloq w;
    InputPanel& p = w.Panel();
    QCOMPARE(Text(p.edBaseCircleRad), QString("145"));
    QCOMPARE(Text(p.edArmLength), QString("112"));
    QCOMPARE(Text(p.edValP), QString("5"));
    QCOMPARE(Text(p.edValQ), QString("12"));
    QCOMPARE(Text(p.edPenWidth), QString("5"));
    QCOMPARE(p.CurveType->Index(), 2);
    QVERIFY(p.optGradient->isChecked());
    QVERIFY(!p.optZoom->isChecked());
    QCOMPARE(p.LineColor->GetColor().word, 0x800000u);
    QCOMPARE(p.FillColorM1->GetColor().word, 0x00FF00u);
    QCOMPARE(p.FillColorM2->GetColor().word, 0x00FFFFu);
    QCOMPARE(p.FillColorB1->GetColor().word, 0x800000u);
    QCOMPARE(p.FillColorB2->GetColor().word, 0xFFFF00u);
    QCOMPARE(w.windowTitle(), QString("Orbiloq[*]"));
    QVERIFY(!w.windowIcon().isNull());

    // Nothing is built until the start-up timer fires.
    QCOMPARE(p.RollingRad->text(), QString("Rolling Radius"));
    QVERIFY(w.Plot().empty());
    QVERIFY(Shown::FirstPlotBuilt(w));
    QCOMPARE(p.RollingRad->text(), QString("Rolling Radius : 60.42"));
    const PlotModel& m = w.Plot().at(0);
    QCOMPARE(PointCount(w), size_t(1802));
    QCOMPARE(m.curves[0].penWidth, 5);
    QCOMPARE(m.curves[0].lineColor.word, 0x800000u);
    QVERIFY(m.gradientFill);
    QCOMPARE(m.fillBack2.word, 0xFFFF00u);
    QCOMPARE_NEAR(m.extent, 317.41666666666669, 1e-9);
  }

  void ReadOutIgnoresTheLocale() {
    const std::string before = setlocale(LC_NUMERIC, nullptr);
    const QLocale qtBefore;
    {
      NumericLocale german("de_DE.UTF-8", QLocale::German);
      if (!german.IsSet())
        QSKIP("locale de_DE.UTF-8 missing; tools/install-deps.sh generates it");
      // The locale is in force: printf and Qt would write a decimal comma.
      QCOMPARE(PrintfFixed2(60.4166), std::string("60,42"));
      QCOMPARE(QLocale().toString(60.4166, 'f', 2), QString("60,42"));

      Shown s;
    QVERIFY(s.Ready());
      QVERIFY(s.Ready());
      QCOMPARE(s.p.RollingRad->text(), QString("Rolling Radius : 60.42"));
      s.Type(s.p.edBaseCircleRad, "2");  // corrected to 10
      QCOMPARE(s.p.RollingRad->text(), QString("Rolling Radius : 4.17"));
    }
    QCOMPARE(std::string(setlocale(LC_NUMERIC, nullptr)), before);
    QCOMPARE(QLocale(), qtBefore);
  }

  // The position rules measure from below the menu bar, which spans the
  // window's top.
  void Layout() {
    Orbiloq w;
    const LayoutScale z = w.Zoom();
    const int bar = w.MenuBar().sizeHint().height();
    QVERIFY(bar > 0);
    QCOMPARE(w.TopInset(), bar);
    const QSize design = ZoomedSize(660, 490, z) + QSize(0, bar);
    QCOMPARE(w.minimumSize(), design);
    QCOMPARE(w.size(), design);
    QCOMPARE(w.MenuBar().geometry(), QRect(0, 0, design.width(), bar));
    QCOMPARE(w.Canvas().geometry(),
             QRect(Zoomed(5, z.x), bar + Zoomed(5, z.y), design.width() - Zoomed(5, z.x) - Zoomed(165 + LayerPanel::kDesignWidth, z.x),
                   design.height() - bar - 2 * Zoomed(5, z.y)));
    const QRect panel = w.Panel().geometry();
    QCOMPARE(panel.width(), Zoomed(150, z.x));
    QCOMPARE(panel.right() + 1, design.width() - Zoomed(5, z.x));

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(design + QSize(300, 200));
    QTRY_COMPARE(w.size(), design + QSize(300, 200));
    QCOMPARE(w.Panel().width(), Zoomed(150, z.x));
    QCOMPARE(w.Panel().geometry().right() + 1, w.width() - Zoomed(5, z.x));
    QCOMPARE(w.Canvas().width(), design.width() + 300 - Zoomed(5, z.x) - Zoomed(165 + LayerPanel::kDesignWidth, z.x));
    QCOMPARE(w.Canvas().height(), design.height() + 200 - bar - 2 * Zoomed(5, z.y));
    QCOMPARE(w.MenuBar().width(), w.width());
  }

  void FactsReadWhole_data() {
    QTest::addColumn<QSize>("grow");
    QTest::addColumn<bool>("whole");
    QTest::newRow("smallest window") << QSize(0, 0) << false;
    QTest::newRow("taller window") << QSize(0, 160) << true;
    QTest::newRow("maximised") << QSize(400, 400) << true;
  }
  // Long facts (a dense curve in 36 copies, 12 of them distinct) wrap to the
  // width of the panel, and a taller window shows them whole; where the rows
  // run out, each line still starts on a row of its own, its end elided.
  void FactsReadWhole() {
    QFETCH(QSize, grow);
    QFETCH(bool, whole);
    Orbiloq w;
    w.resize(w.minimumSize() + grow);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(w.size(), w.minimumSize() + grow);
    CurveParams c;
    c.family = Hypotrochoid;
    c.valueP = 100;
    c.valueQ = 201;
    c.copies = 36;
    c.turnStep = 360.0 / 201 / 12;
    w.SetCurveInputs(c);
    FactsReadout& facts = *w.Panel().CurveInfo;
    const QStringList lines = facts.Lines();
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].contains("36 copies, 12 distinct"), qPrintable(lines[1]));
    const QStringList rows = facts.text().split('\n');
    const QFontMetrics m = facts.fontMetrics();
    for (const QString& row : rows)
      QVERIFY2(m.horizontalAdvance(row) <= facts.contentsRect().width(), qPrintable(row));
    QVERIFY(int(rows.size()) * m.lineSpacing() <= facts.contentsRect().height());
    QVERIFY(m.horizontalAdvance(lines.join(' ')) > 2 * facts.contentsRect().width());
    // Each line begins a row.
    QVERIFY2(rows.front().startsWith(lines[0].left(8)), qPrintable(rows.front()));
    QVERIFY(std::any_of(rows.begin(), rows.end(), [&](const QString& r) { return r.startsWith(lines[1].left(8)); }));
    QCOMPARE(rows.join(' ') == lines.join(' '), whole);
    // The panel's items stay where they are.
    QCOMPARE(facts.geometry().top(), w.Panel().RollingRad->geometry().bottom() + 1);
  }

  // The panel keeps 5 units from the window's top and bottom, and every item
  // stays inside the panel, at the smallest window and larger ones, whatever
  // the font's zoom. The curve types stay clear of their frame's bottom line.
  void PanelFitsItsSlot_data() {
    QTest::addColumn<qreal>("pointSize");  // 0: the application's own font
    QTest::addColumn<QSize>("grow");
    QTest::newRow("smallest window") << 0.0 << QSize(0, 0);
    QTest::newRow("larger window") << 0.0 << QSize(120, 200);
    QTest::newRow("small font") << 6.5 << QSize(0, 0);
    QTest::newRow("font a bit larger") << 10.0 << QSize(0, 0);
    QTest::newRow("large font") << 13.0 << QSize(0, 0);
    QTest::newRow("large font, larger window") << 13.0 << QSize(50, 80);
  }

  void PanelFitsItsSlot() {
    QFETCH(qreal, pointSize);
    QFETCH(QSize, grow);
    const QFont appFont = QApplication::font();
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(appFont); });
    if (pointSize > 0) {
      QFont f = appFont;
      f.setPointSizeF(pointSize);
      QApplication::setFont(f);
    }
    Orbiloq w;
    w.resize(w.minimumSize() + grow);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(w.size(), w.minimumSize() + grow);
    // The longest line of facts a preset gives.
    w.SetCurveInputs(NamedPreset("Chrysanthemum"));
    QCOMPARE(w.Panel().CurveInfo->Lines().at(0), QString("Hypotrochoid with 17 loops"));

    const LayoutScale z = w.Zoom();
    InputPanel& p = w.Panel();
    QCOMPARE(p.geometry().top(), w.TopInset() + Zoomed(5, z.y));
    QCOMPARE(w.height() - p.geometry().bottom() - 1, Zoomed(5, z.y));
    for (QWidget* item : p.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      QVERIFY2(p.rect().contains(item->geometry()), qPrintable(item->objectName()));
    // The facts' two lines fit their label, elided where they are too wide.
    const QRect facts = p.CurveInfo->contentsRect();
    QVERIFY(2 * p.CurveInfo->fontMetrics().lineSpacing() <= facts.height());
    for (const QString& line : p.CurveInfo->text().split('\n'))
      QVERIFY2(p.CurveInfo->fontMetrics().horizontalAdvance(line) <= facts.width(), qPrintable(line));
    // The layer's name sits on the frame's top line, clear of its title.
    QStyleOptionGroupBox box;
    box.initFrom(p.InputData);
    box.text = p.InputData->title();
    box.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    box.lineWidth = 1;
    const QRect title = p.InputData->style()
                            ->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, p.InputData)
                            .translated(p.InputData->pos());
    const QRect name = p.LayerName->geometry();
    QVERIFY2(name.left() > title.right(), qPrintable(QString("name from %1, title to %2").arg(name.left()).arg(title.right())));
    QVERIFY(name.top() < title.bottom() && name.bottom() > title.top());
    QCOMPARE(p.LayerName->text(), QString("Curve 1"));
    const int frameBottom = p.InputData->geometry().bottom();
    for (int i = 0; i < 4; ++i) {
      QAbstractButton* choice = p.CurveType->Case(i);
      const QRect r(choice->mapTo(&p, QPoint(0, 0)), choice->size());
      QVERIFY2(r.bottom() < frameBottom - 1, qPrintable(choice->text()));
    }
    // The animation's column beside the options and the curve types leaves
    // every text whole, and its own fit.
    const QRect column = p.btnPlay->geometry() | p.slPosition->geometry() |
                         p.edSpeed->geometry() | p.SpeedUnit->geometry();
    QVERIFY(column.bottom() < frameBottom - 1);
    QList<QWidget*> beside = {p.optGradient, p.optZoom, p.findChild<QLabel*>("dv___16")};
    for (int i = 0; i < 4; ++i) beside << p.CurveType->Case(i);
    for (QWidget* item : beside) {
      const QRect r(item->mapTo(&p, QPoint(0, 0)), QSize(TextEnd(item), item->height()));
      QVERIFY2(r.right() < column.left(), qPrintable(QStringLiteral("%1 ends at %2, the column starts at %3")
                                                         .arg(item->objectName() + TextOf(item))
                                                         .arg(r.right())
                                                         .arg(column.left())));
    }
    QVERIFY2(TextEnd(p.SpeedUnit) <= p.SpeedUnit->width(), qPrintable(p.SpeedUnit->text()));
    // The speed's widest value fits the text area of its edit line (less
    // the line's own margin of 2 pixels a side and the cursor).
    const QLineEdit* edit = p.edSpeed->findChild<QLineEdit*>();
    const int room = edit->contentsRect().width() - 4 - 1;
    const int widest = p.edSpeed->fontMetrics().horizontalAdvance(p.edSpeed->textFromValue(p.edSpeed->maximum()));
    QVERIFY2(widest <= room, qPrintable(QStringLiteral("%1 > %2").arg(widest).arg(room)));
    QVERIFY(p.btnPlay->iconSize().width() < p.btnPlay->width());
  }

  // Zoomed positions are rounded to the nearest pixel, halves away from
  // zero; the expected rectangles are worked out by hand.
  void PositionRules_data() {
    QTest::addColumn<HPos>("h");
    QTest::addColumn<VPos>("v");
    QTest::addColumn<QSize>("parent");
    QTest::addColumn<double>("zoomX");
    QTest::addColumn<double>("zoomY");
    QTest::addColumn<QRect>("expected");
    // At zoom 1 the plot view starts at 495 x 450.
    QTest::newRow("plot view at zoom 1") << HPos::LeftRight(5, 160) << VPos::TopBottom(5, 5)
                                         << QSize(660, 460) << 1.0 << 1.0 << QRect(5, 5, 495, 450);
    QTest::newRow("panel at zoom 1") << HPos::Right(5, 150) << VPos::TopBottom(5, 5) << QSize(660, 460)
                                     << 1.0 << 1.0 << QRect(505, 5, 150, 450);
    QTest::newRow("whole zooms") << HPos::Left(84, 60) << VPos::Top(28, 19) << QSize(150, 456) << 1.5
                                 << 2.0 << QRect(126, 56, 90, 38);
    // 7 x 1.25 = 8.75 -> 9, 33 x 1.25 = 41.25 -> 41, 3 x 1.5 = 4.5 -> 5,
    // 11 x 1.5 = 16.5 -> 17
    QTest::newRow("fractional, left and top") << HPos::Left(7, 33) << VPos::Top(3, 11) << QSize(200, 100)
                                              << 1.25 << 1.5 << QRect(9, 5, 41, 17);
    // 5 x 1.1 = 5.5 -> 6, 160 x 1.1 = 176: 660 - 176 - 6 = 478 wide;
    // 5 x 1.3 = 6.5 -> 7 at the top and the bottom: 460 - 7 - 7 = 446 high
    QTest::newRow("fractional, both sides") << HPos::LeftRight(5, 160) << VPos::TopBottom(5, 5)
                                            << QSize(660, 460) << 1.1 << 1.3 << QRect(6, 7, 478, 446);
    // 150 x 1.1 = 165 wide, 660 - 6 - 165 = 489 from the left
    QTest::newRow("fractional, from the right") << HPos::Right(5, 150) << VPos::Top(0, 3) << QSize(660, 460)
                                                << 1.1 << 1.5 << QRect(489, 0, 165, 5);
  }
  void PositionRules() {
    QFETCH(HPos, h);
    QFETCH(VPos, v);
    QFETCH(QSize, parent);
    QFETCH(double, zoomX);
    QFETCH(double, zoomY);
    QFETCH(QRect, expected);
    QCOMPARE(PlaceRect(h, v, parent, {zoomX, zoomY}), expected);
  }

  void PanelItems() {
    Orbiloq w;
    InputPanel& p = w.Panel();
    QCOMPARE(p.objectName(), QString("InputLayout"));
    const char* labels[][2] = {{"dv___14", "Fill Color Back"}, {"dv___15", "Fill Color Main"},
                               {"dv___16", "Curve Type"},      {"dv___17", "Line Color"},
                               {"dv___18", "Value Q"},         {"dv___19", "Draw Radius"},
                               {"dv___20", "Value P"},         {"dv___21", "Base Radius"},
                               {"dv___22", "Width"}};
    for (auto& [id, text] : labels) {
      auto* label = p.findChild<QLabel*>(id);
      QVERIFY2(label, id);
      QCOMPARE(label->text(), QString(text));
      QCOMPARE(bool(label->alignment() & Qt::AlignRight), QString(id) != "dv___16");
    }
    QVERIFY(p.findChild<QLabel*>("dv___16")->font().bold());
    QCOMPARE(p.btnAScript->text(), QString("Save as AutoCAD Script"));
    // The tooltips name every format the command writes.
    QCOMPARE(p.btnAScript->toolTip(), QString("Save to autocad script: SCR file (.scr), DXF file (.dxf), G-code file (.gcode), HPGL file (.hpgl), "
                     "Tajima DST file (.dst) or Theta-rho file (.thr)"));
    QCOMPARE(p.btnImg->toolTip(), QString("Save as PNG file (.png), JPEG file (.jpg), SVG file (.svg) or Animated WebP (.webp)"));
    QCOMPARE(p.btnImg->text(), QString("Save as Image"));
    QCOMPARE(p.btnPrint->text(), QString("Print"));
    QCOMPARE(p.InputData->title(), QString("Input Data"));
    QCOMPARE(p.optZoom->text(), QString("Zoom to Fit"));
    QCOMPARE(p.optGradient->text(), QString("Gradient Fill"));
    QCOMPARE(p.CurveType->Case(3)->text(), QString("Hypotrochoid"));
    // The frame must not sit over the fields and take their clicks.
    const QPoint inField = p.edValP->geometry().center();
    QCOMPARE(p.childAt(inField)->parentWidget(), static_cast<QWidget*>(p.edValP));
  }

  // Once round the whole focus chain: every item of the panel that takes
  // focus with Tab, in the order of the screen: down the fields, the
  // colours (left, then right), the options and the curve types, down the
  // animation's column beside them, then the buttons below from the top.
  void FocusOrderFollowsTheScreen() {
    Orbiloq w;
    InputPanel& p = w.Panel();
    QList<QWidget*> items;
    QWidget* at = &w;
    do {
      at = at->nextInFocusChain();
      if (!(at->focusPolicy() & Qt::TabFocus) || !p.isAncestorOf(at)) continue;
      QWidget* item = at;  // the panel's own child that holds it
      while (item->parentWidget() != &p) item = item->parentWidget();
      if (items.isEmpty() || items.back() != item) items << item;
    } while (at != &w);
    QCOMPARE(items, (QList<QWidget*>{p.edBaseCircleRad, p.edArmLength, p.edValP, p.edValQ,
                                     p.edPenWidth, p.LineColor, p.LineColors, p.FillColorM1, p.FillColorM2,
                                     p.FillColorB1, p.FillColorB2, p.optGradient, p.optZoom,
                                     p.CurveType, p.btnPlay, p.slPosition, p.edSpeed,
                                     p.btnTrack, p.btnImg, p.btnAScript, p.btnPrint}));
    // Each below the one before, or beside it to the right in its row; the
    // animation's column starts again at the top of its own.
    for (int i = 1; i < items.size(); ++i) {
      const QRect a = items[i - 1]->geometry(), b = items[i]->geometry();
      const bool below = b.top() >= a.top() + a.height() / 2;
      const bool right = b.left() > a.right() && b.top() < a.top() + a.height() / 2 && b.top() > a.top() - a.height() / 2;
      const bool newColumn = items[i] == p.btnPlay && b.left() > a.right();
      QVERIFY2(below || right || newColumn, qPrintable(items[i]->objectName()));
    }
  }

  void TypingRebuildsAndCorrectsAtTheEnd() {
    Shown s;
    QVERIFY(s.Ready());
    s.Type(s.p.edBaseCircleRad, "1");
    // The plot follows the keystroke with the corrected radius at once.
    QCOMPARE(s.p.RollingRad->text(), QString("Rolling Radius : 4.17"));  // 10 * 5 / 12
    QCOMPARE(Text(s.p.edBaseCircleRad), QString("1"));
    QTest::keyClicks(s.p.edBaseCircleRad, "45");
    QCOMPARE(Text(s.p.edBaseCircleRad), QString("145"));
    QCOMPARE(s.p.RollingRad->text(), QString("Rolling Radius : 60.42"));

    s.Type(s.p.edValQ, "0");
    QCOMPARE(s.p.RollingRad->text(), QString("Rolling Radius : 725.00"));  // Q = 1
    QTest::keyClick(s.p.edValQ, Qt::Key_Return);
    QCOMPARE(Text(s.p.edValQ), QString("1"));
    s.Type(s.p.edValQ, "7");
    QCOMPARE(Text(s.p.edValQ), QString("7"));
    QCOMPARE(s.p.RollingRad->text(), QString("Rolling Radius : 103.57"));
  }

  void StepsRebuildAndWriteBack() {
    Shown s;
    QVERIFY(s.Ready());
    s.p.edValP->SetData(Value::FromInt(1));
    s.p.edValP->stepBy(-1);
    QCOMPARE(Text(s.p.edValP), QString("1"));
    QCOMPARE(PointCount(s.window), size_t(362));
    s.p.edValP->stepBy(1);
    QCOMPARE(PointCount(s.window), size_t(722));
    s.p.edBaseCircleRad->stepBy(-1);
    QCOMPARE(Text(s.p.edBaseCircleRad), QString("140"));
  }

  void BoundsAreWrittenBack() {
    Shown s;
    QVERIFY(s.Ready());
    s.Type(s.p.edValP, "99999");
    QCOMPARE(PointCount(s.window), size_t(360002));
    QTest::keyClick(s.p.edValP, Qt::Key_Return);
    QCOMPARE(Text(s.p.edValP), QString("1000"));
    // A step is no typing: its correction shows at once, focus or not.
    s.p.edValP->stepBy(1);
    QVERIFY(s.p.edValP->hasFocus());
    QCOMPARE(Text(s.p.edValP), QString("1000"));
    QCOMPARE(PointCount(s.window), size_t(360002));
    s.p.edPenWidth->SetData(Value::FromInt(5000));
    s.p.edPenWidth->stepBy(1);
    QCOMPARE(Text(s.p.edPenWidth), QString("1000"));
  }

  void ProgramSetValuesDoNotRebuild() {
    Shown s;
    QVERIFY(s.Ready());
    const size_t before = PointCount(s.window);
    s.p.edValP->SetData(Value::FromInt(9));
    s.p.CurveType->SetData(Value::FromInt(0));
    s.p.optZoom->SetData(Value::FromInt(1));
    s.p.LineColor->SetData(Value::FromColor(Color(1, 2, 3)));
    // A rebuild runs at once on a change, or from the event queue if queued:
    // once the queue is empty none can be on its way.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(PointCount(s.window), before);
    QCOMPARE(s.p.RollingRad->text(), QString("Rolling Radius : 60.42"));
  }

  void ClicksRebuild() {
    Shown s;
    QVERIFY(s.Ready());
    QTest::mouseClick(s.p.CurveType->Case(Hypocycloid), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(s.p.RollingRad->text(), QString("Rolling Radius : -60.42"));
    QTest::mouseClick(s.p.optGradient, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!s.window.Plot().at(0).gradientFill);
    s.p.FillColorM1->PickByUser(Color::Null());
    QVERIFY(s.window.Plot().at(0).curves[0].fillMain1.IsNull());
  }

  // The facts under the rolling radius name and count what is drawn, for
  // the first plot, the classic curves of the Curves menu and typed inputs.
  void FactsReadOut_data() {
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("counts");
    QTest::newRow("defaults") << "" << "Epitrochoid with 12 loops" << "5:12, 5 turns, 12-fold";
    QTest::newRow("cardioid") << "Cardioid" << "Cardioid, 1 cusp" << "1:1, 1 turn, 1-fold";
    QTest::newRow("nephroid") << "Nephroid" << "Nephroid, 2 cusps" << "1:2, 1 turn, 2-fold";
    QTest::newRow("deltoid") << "Deltoid" << "Deltoid, 3 cusps" << "1:3, 1 turn, 3-fold";
    QTest::newRow("astroid") << "Astroid" << "Astroid, 4 cusps" << "1:4, 1 turn, 4-fold";
    QTest::newRow("line") << "Straight Line" << "Straight line, 2 cusps" << "1:2, 1 turn, 2-fold";
    QTest::newRow("ellipse") << "Ellipse" << "Ellipse" << "1:2, 1 turn, 2-fold";
    QTest::newRow("limacon") << "Limaçon" << "Limaçon, 1 loop" << "1:1, 1 turn, 1-fold";
    QTest::newRow("rose") << "Rose with 5 Petals" << "Rose with 5 petals" << "2:5, 2 turns, 5-fold";
  }

  void FactsReadOut() {
    QFETCH(QString, preset);
    QFETCH(QString, headline);
    QFETCH(QString, counts);
    Shown s;
    QVERIFY(s.Ready());
    s.p.optZoom->SetData(Value::FromInt(1));
    if (!preset.isEmpty()) {
      QAction* action = MenuAction(s.window, preset);
      QVERIFY2(action, qPrintable(preset));
      action->trigger();
      CurveParams shown = s.window.ReadParams();
      shown.drawRadius = s.p.edArmLength->GetData().ToDouble();  // read by the trochoids alone
      QCOMPARE(CurveInputs(shown), CurveInputs(NamedPreset(qPrintable(preset))));
      QVERIFY(s.p.optZoom->isChecked());  // a preset leaves the zoom as it was
    }
    QCOMPARE(s.p.CurveInfo->Lines(), QStringList({headline, counts}));
    QVERIFY(s.p.CurveInfo->textInteractionFlags() & Qt::TextSelectableByMouse);
    const QString details = s.p.CurveInfo->Details();
    QVERIFY2(details.startsWith(headline + "\n"), qPrintable(details));
    QVERIFY2(details.contains("Length of the line: ") && details.contains("Area the fill colours: ") &&
                 details.contains(" mm"),
             qPrintable(details));
    // Said without the methods' names.
    for (const char* jargon : {"Gauss", "Kronrod", "Clipper", "even-odd", "closed form", "units"})
      QVERIFY2(!details.contains(jargon, Qt::CaseInsensitive), qPrintable(details));
  }

  // Every input, every button and every colour button of the panel says
  // what it does; of a pair, the first is the gradient's centre.
  // While a palette sets the line's colours, Line Color (and the Repeat's
  // last line colour) would change nothing: disabled, saying why, holding
  // the one colour for when the mode goes back; through undo and across
  // layers as the selected layer is.
  void LineColorGivesWayToAPalette() {
    FakeFilesWindow t;
    QVERIFY(t.Ready());
    ColorPusher& line = *t.p.LineColor;
    ColorPusher& last = *t.w.Repeat().LastLineColor;
    const QString ownTip = line.toolTip();
    const Color kept = t.w.GetDesign().SelectedLayer().params.lineColor;
    QVERIFY(line.isEnabled() && last.isEnabled());
    PaletteButton& button = *t.p.LineColors;
    button.ShowEditor();
    auto* mode = button.Editor()->findChild<QComboBox*>("lineColorMode");
    QVERIFY(mode);
    const auto choose = [mode](LineColorMode m) {
      mode->setCurrentIndex(int(m));
      emit mode->activated(int(m));
    };
    for (LineColorMode m : {LineColorMode::Length, LineColorMode::Loop, LineColorMode::Copy}) {
      choose(m);
      QVERIFY2(!line.isEnabled() && !last.isEnabled(), LineColorModeLabel(m));
      QVERIFY(line.toolTip().contains("palette"));
      QVERIFY(last.toolTip().contains("palette"));
    }
    // A click on it does nothing: no popup, no step.
    const int steps = t.w.UndoStack().count();
    QTest::mouseClick(&line, Qt::LeftButton);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(t.w.UndoStack().count(), steps);
    QCOMPARE(t.w.GetDesign().SelectedLayer().params.lineColor, kept);
    // One colour again: the line in the colour it holds.
    choose(LineColorMode::One);
    QVERIFY(line.isEnabled() && last.isEnabled());
    QCOMPARE(line.toolTip(), ownTip);
    QCOMPARE(t.w.Plot().front().curves.front().lineColor, kept);
    t.w.UndoStack().undo();
    QVERIFY(!line.isEnabled());
    // A layer above it, made one colour, and the one below selected again.
    t.w.AddLayer();
    QVERIFY(!line.isEnabled());
    choose(LineColorMode::One);
    QVERIFY(line.isEnabled());
    t.w.SelectLayer(0);
    QVERIFY(!line.isEnabled() && !last.isEnabled());
    t.w.SelectLayer(1);
    QVERIFY(line.isEnabled() && last.isEnabled());
  }

  void InputsHaveToolTips() {
    Orbiloq w;
    InputPanel& p = w.Panel();
    int inputs = 0;
    for (QWidget* child : p.findChildren<QWidget*>()) {
      const bool input = qobject_cast<QAbstractSpinBox*>(child) || qobject_cast<QAbstractButton*>(child) ||
                         qobject_cast<QAbstractSlider*>(child) || qobject_cast<SwitchField*>(child);
      // A switch's own radio buttons show the switch's tooltip.
      if (!input || qobject_cast<SwitchField*>(child->parentWidget())) continue;
      ++inputs;
      QVERIFY2(!child->toolTip().isEmpty(), qPrintable(child->objectName()));
    }
    QVERIFY(inputs >= 18);
    for (ColorPusher* first : {p.FillColorM1, p.FillColorB1}) QVERIFY(first->toolTip().contains("centre"));
    for (ColorPusher* second : {p.FillColorM2, p.FillColorB2}) QVERIFY(!second->toolTip().contains("centre"));
    // The numbers' ranges are the table's.
    QVERIFY2(p.edValP->toolTip().endsWith("From 1 to 1000."), qPrintable(p.edValP->toolTip()));
  }

  void FactsFollowTypedInputs() {
    Shown s;
    QVERIFY(s.Ready());
    QTest::mouseClick(s.p.CurveType->Case(Hypocycloid), Qt::LeftButton, {}, QPoint(5, 5));
    s.Type(s.p.edValP, "2");
    s.Type(s.p.edValQ, "4");
    QCOMPARE(s.p.CurveInfo->Lines(),
             QStringList({"Straight line, 2 cusps", "1:2, 1 turn, 2-fold, drawn 2 times"}));
    // The length of the line at the printed size: 4R over the export square.
    const double mm = 177.8 / std::trunc(2 * 145 + 20);
    QVERIFY2(s.p.CurveInfo->Details().contains(QString("Length of the line: 580.00 pixels = %1 mm printed").arg(580 * mm, 0, 'f', 2)),
             qPrintable(s.p.CurveInfo->Details()));
    // Hovering shows the details as the tooltip.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), s.p.CurveInfo->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(s.p.CurveInfo, &help);
    QTRY_COMPARE(QToolTip::text(), s.p.CurveInfo->Details());
  }

  // Surprise Me (Ctrl+R) sets a new lively curve on every press; a seed
  // gives the same curve again.
  void SurpriseMe() {
    Shown s;
    QVERIFY(s.Ready());
    s.window.SurpriseMe(7);
    QCOMPARE(CurveInputs(s.window.ReadParams()), CurveInputs(SurpriseCurve(7)));
    QCOMPARE(s.window.Plot().at(0).curves.at(0).fillMain1, SurpriseCurve(7).fillMain1);
    QAction* surprise = MenuAction(s.window, "Surprise Me");
    QVERIFY(surprise);
    QCOMPARE(surprise->shortcut(), QKeySequence("Ctrl+R"));
    std::set<decltype(CurveInputs(CurveParams()))> seen{CurveInputs(s.window.ReadParams())};
    for (int press = 0; press < 5; ++press) {
      QTest::keyClick(&s.window, Qt::Key_R, Qt::ControlModifier);
      QVERIFY2(seen.insert(CurveInputs(s.window.ReadParams())).second, "the same curve again");
      const QString name = s.p.CurveInfo->Lines().at(0);
      QVERIFY2(name.contains("loops") || name.contains("lobes") || name.contains("petals"), qPrintable(name));
    }
  }

  // A number longer than its field shows from its start once the field has
  // no focus, not its last digits.
  void LongNumbersShowFromTheStart_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Draw Radius 1000000") << "edArmLength" << "1000000";
    QTest::newRow("Value Q 2147483647") << "edValQ" << "2147483647";
    QTest::newRow("Base Radius 999999.125") << "edBaseCircleRad" << "999999.125";
  }
  void LongNumbersShowFromTheStart() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    Shown s;
    QVERIFY(s.Ready());
    auto* f = s.window.findChild<SpinField*>(field);
    QVERIFY(f);
    s.Type(f, qPrintable(typed));
    QTest::keyClick(f, Qt::Key_Tab);
    QVERIFY(!f->hasFocus());
    QCOMPARE(Text(f), typed);
    QLineEdit* edit = f->findChild<QLineEdit*>();
    if (edit->fontMetrics().horizontalAdvance(typed) <= edit->contentsRect().width() - 4)
      QSKIP("the number fits its field in this font: nothing is cut");
    // The line keeps its cursor in view: at the start, unscrolled, the
    // number's first digit is the first thing shown.
    // The line works out its scrolling when it paints.
    const auto cursorX = [edit] {
      edit->grab();
      return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    };
    const auto showsStart = [edit, cursorX] {
      return edit->cursorPosition() == 0 && cursorX() <= edit->contentsRect().left() + 2;
    };
    QVERIFY2(showsStart(), qPrintable(QString("cursor %1 at x %2").arg(edit->cursorPosition()).arg(cursorX())));
    // So does a number the program puts there, loaded or corrected.
    f->SetData(f->GetData());
    QVERIFY(showsStart());
  }

  // The read-out is never cut: a long one shows its number whole and gives
  // the whole text as its tooltip.
  void LongReadOutShowsItsNumber() {
    Shown s;
    QVERIFY(s.Ready());
    s.Type(s.p.edBaseCircleRad, "1000000");
    s.Type(s.p.edValP, "1000");
    s.Type(s.p.edValQ, "1");
    const QString full = "Rolling Radius : 1000000000.00";
    QCOMPARE(s.p.RollingRad->text(), full);
    const QString shown = s.p.RollingRad->ShownText();
    QVERIFY2(shown.endsWith("1000000000.00"), qPrintable(shown));
    QVERIFY(s.p.RollingRad->fontMetrics().horizontalAdvance(shown) <= s.p.RollingRad->contentsRect().width());
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), s.p.RollingRad->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(s.p.RollingRad, &help);
    if (shown != full) QTRY_COMPARE(QToolTip::text(), full);
    // A short one shows as it is, without a tooltip of its own.
    s.Type(s.p.edValQ, "1000000");
    QCOMPARE(s.p.RollingRad->ShownText(), QString("Rolling Radius : 1000.00"));
  }

  // "1,500" is read as 1.5, and the field says so once the typing is done.
  void FieldShowsTheNumberAsRead_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("decimal comma") << "edArmLength" << "1,500" << "1.5";
    QTest::newRow("plus sign") << "edValP" << "+7" << "7";
    QTest::newRow("exponent") << "edBaseCircleRad" << "1e3" << "1000";
    QTest::newRow("own form stays") << "edArmLength" << "112.5" << "112.5";
  }
  void FieldShowsTheNumberAsRead() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Shown s;
    QVERIFY(s.Ready());
    auto* f = s.window.findChild<SpinField*>(field);
    s.Type(f, qPrintable(typed));
    QCOMPARE(Text(f), typed);  // not while typing
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(Text(f), shown);
    if (typed == "1,500") QCOMPARE_NEAR(s.window.Plot().at(0).extent, 145 + 145 * 5 / 12.0 + 1.5, 1e-9);
  }

  // Enter on a focused button presses it, as Space does.
  void EnterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }
  void EnterPressesTheFocusedButton() {
    QFETCH(int, key);
    Shown s;
    QVERIFY(s.Ready());
    FakeCommandUi ui;
    s.window.SetCommandUi(&ui);
    for (QPushButton* b : {s.p.btnImg, s.p.btnAScript}) {
      b->setFocus();
      QTest::keyClick(b, Qt::Key(key));
    }
    QCOMPARE(ui.selectorRuns, 2);
    s.window.SetCommandUi(&DesktopUi());
  }

  // Tab enters the curve types on the checked one, and leaves them after it.
  void TabEntersTheCurveTypesOnTheChecked_data() {
    QTest::addColumn<int>("checked");
    QTest::newRow("Epitrochoid") << int(Epitrochoid);
    QTest::newRow("Epicycloid") << int(Epicycloid);
    QTest::newRow("Hypotrochoid") << int(Hypotrochoid);
  }
  void TabEntersTheCurveTypesOnTheChecked() {
    QFETCH(int, checked);
    Shown s;
    QVERIFY(s.Ready());
    s.p.CurveType->SetData(Value::FromInt(checked));
    s.p.optZoom->setFocus();
    QTRY_VERIFY(s.p.optZoom->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), s.p.CurveType->Case(checked));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(s.p.btnPlay->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTRY_COMPARE(QApplication::focusWidget(), s.p.CurveType->Case(checked));
    // The arrows still move between the cases, and choose.
    s.p.CurveType->Case(checked)->setFocus();
    const int next = checked == Hypotrochoid ? Epitrochoid : checked + 1;
    QTest::keyClick(s.p.CurveType->Case(checked), checked == Hypotrochoid ? Qt::Key_Up : Qt::Key_Down);
    QTRY_COMPARE(s.p.CurveType->Index(), next);
  }

  // The window never opens larger than the screen's work area, and may be
  // made as small as it: run again under QT_SCALE_FACTOR=2 (CTest's
  // test_window_scaled), where its design size is larger than the screen.
  void WindowFitsTheScreen() {
    Orbiloq window;
    window.CenterOnScreen();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    QVERIFY2(window.minimumWidth() <= area.width() && window.minimumHeight() <= area.height(),
             qPrintable(QString("minimum %1 x %2, screen %3 x %4").arg(window.minimumWidth()).arg(window.minimumHeight()).arg(area.width()).arg(area.height())));
    QVERIFY2(area.contains(window.frameGeometry()),
             qPrintable(QString("window %1 x %2 at %3, %4").arg(window.frameGeometry().width()).arg(window.frameGeometry().height()).arg(window.frameGeometry().x()).arg(window.frameGeometry().y())));
  }

  // A plot whose points cannot be allocated is said, once per change, and
  // the plot and read-out of the last rebuild stay.
  void OutOfMemoryKeepsTheLastPlot() {
    Shown s;
    QVERIFY(s.Ready());
    FakeCommandUi ui;
    s.window.SetCommandUi(&ui);
    const std::vector<Pointf> before = s.window.Plot().at(0).curves.at(0).points;
    s.window.SetPlotBuilder([](const Design&, int, int) { return std::optional<DesignPlot>(); });
    s.Type(s.p.edValP, "1000");
    QTRY_COMPARE(ui.messages.size(), 1);
    QVERIFY2(ui.messages[0].startsWith("Not enough memory for this plot."), qPrintable(ui.messages[0]));
    QVERIFY(ui.messages[0].contains("Value P"));
    QVERIFY(s.window.Plot().at(0).curves.at(0).points == before);
    QCOMPARE(s.p.RollingRad->text(), QString("Rolling Radius : 60.42"));
    // Resizing the window rebuilds the same plot: no second box.
    s.window.resize(s.window.size() + QSize(20, 20));
    QCoreApplication::processEvents();
    QCOMPARE(ui.messages.size(), 1);
    s.window.SetPlotBuilder(TryBuildDesignPlot);
    s.Type(s.p.edValP, "7");
    QCOMPARE(PointCount(s.window), size_t(2522));
    QCOMPARE(ui.messages.size(), 1);
    s.window.SetCommandUi(&DesktopUi());
  }

  // A plot past the point cap says its count and what to lower, not that
  // memory ran out; the last plot stays.
  void PointCapIsSaid() {
    Shown s;
    QVERIFY(s.Ready());
    FakeCommandUi ui;
    s.window.SetCommandUi(&ui);
    Layer layer;
    layer.params.valueP = 259;
    layer.params.copies = 720;
    s.window.Session().EditDesign().Assign({layer}, 0);
    s.window.ShowRestoredDesign(false);
    s.window.InputChanged();
    QTRY_COMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages[0], QString("This plot has 67 134 240 points, more than the 67 108 864 one plot may hold.\n"
                                     "Lower the copies (720 on layer 1) or P."));
    QCOMPARE(PointCount(s.window), size_t(5 * 360 + 2));
    s.window.SetCommandUi(&DesktopUi());
  }

  void ZoomFollowsTheView() {
    Shown s;
    QVERIFY(s.Ready());
    QTest::mouseClick(s.p.optZoom, Qt::LeftButton, {}, QPoint(5, 5));
    auto expected = [&] {
      return (std::min(s.window.Canvas().width(), s.window.Canvas().height()) - 10) / 2.0;
    };
    QCOMPARE_NEAR(s.window.Plot().at(0).extent, expected(), 1e-9);
    s.window.resize(s.window.size() + QSize(200, 300));
    QCOMPARE_NEAR(s.window.Plot().at(0).extent, expected(), 1e-9);
  }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"
