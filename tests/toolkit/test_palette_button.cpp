// The line colours' editor as the keyboard and the eye meet it: the order
// Tab walks it in, what Enter does, and which controls each mode leaves
// open.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "toolkit/color_pusher.h"
#include "toolkit/palette_button.h"

namespace {

LinePalette Palette(LineColorMode mode, size_t stops) {
  LinePalette p;
  p.mode = mode;
  for (size_t i = 0; i < stops; ++i) p.stops.push_back(Color(uint8_t(30 * i), 0, 0));
  return p;
}

// The editor of a shown button holding `palette`, shown and active.
struct Shown {
  PaletteButton button;
  QDialog* editor = nullptr;

  explicit Shown(const LinePalette& palette) {
    button.SetData(Value::FromString(LineColorsText(palette)));
    button.show();
    button.ShowEditor();
    editor = button.Editor();
  }
  template <typename W>
  W* Child(const char* name) const {
    return editor->findChild<W*>(QString::fromLatin1(name));
  }
};

}  // namespace

class TestPaletteButton : public QObject {
  Q_OBJECT

 private slots:
  // Tab goes down the editor as it is laid out, the shown stops left to
  // right and nothing hidden or disabled on the way.
  void TabFollowsTheScreen() {
    Shown s(Palette(LineColorMode::Length, 3));
    QVERIFY(QTest::qWaitForWindowActive(s.editor));
    auto* mode = s.Child<QComboBox>("lineColorMode");
    QVERIFY(mode);
    mode->setFocus();
    QTRY_VERIFY(mode->hasFocus());
    QStringList walked{mode->objectName()};
    for (int i = 0; i < 9; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, (QStringList{"lineColorMode", "namedPalette", "stop1", "stop2", "stop3", "addStop", "removeStop",
                                  "lineRepeat", "lineSteps", "closeLineColors"}));
  }

  // Enter in the repeat closes the editor as a dialog's Close does; it
  // opens no stop's colours. On a stop it opens that stop's, as Space does.
  void EnterClosesTheEditor() {
    Shown s(Palette(LineColorMode::Length, 3));
    QVERIFY(QTest::qWaitForWindowExposed(s.editor));
    auto* repeat = s.Child<QSpinBox>("lineRepeat");
    QVERIFY(repeat);
    s.editor->activateWindow();
    repeat->setFocus();
    QTRY_VERIFY(repeat->hasFocus());
    QTest::keyClick(repeat, Qt::Key_Return);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QVERIFY(!s.editor->isVisible());

    s.button.ShowEditor();
    auto* second = s.Child<ColorPusher>("stop2");
    QVERIFY(second);
    second->setFocus();
    QTRY_VERIFY(second->hasFocus());
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
      QWidget* popup = QApplication::activePopupWidget();
      opened = popup != nullptr;
      if (popup) popup->close();
    });
    QTest::keyClick(second, Qt::Key_Return);
    QTRY_VERIFY(opened);
    QVERIFY(s.editor->isVisible());
  }

  // Stops added up to eight beside the screen's right edge: the editor,
  // grown, stays whole on the screen.
  void GrowsWithinTheScreen() {
    Shown s(Palette(LineColorMode::Length, 2));
    const QRect room = s.button.screen()->availableGeometry();
    s.editor->hide();
    s.button.move(room.right() - s.button.width(), room.top() + 10);
    s.button.ShowEditor();
    QVERIFY(QTest::qWaitForWindowExposed(s.editor));
    auto* add = s.Child<QToolButton>("addStop");
    const int narrow = s.editor->width();
    for (int i = 2; i < kMaxLineStops; ++i) add->click();
    QCOMPARE(s.button.Palette().stops.size(), size_t(kMaxLineStops));
    QVERIFY(s.editor->width() > narrow);
    QVERIFY2(room.contains(s.editor->frameGeometry()),
             qPrintable(QString("%1,%2 %3x%4 in %5,%6 %7x%8").arg(s.editor->x()).arg(s.editor->y()).arg(s.editor->width()).arg(s.editor->height()).arg(room.x()).arg(room.y()).arg(room.width()).arg(room.height())));
  }

  // Each mode leaves open what it uses: the repeat along the length alone,
  // steps along the length and by copy, no stops to add or take in one
  // colour, none past eight nor below one.
  void OpenAsTheModeUses_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stops");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("steps");
    QTest::newRow("one colour") << int(LineColorMode::One) << 0 << false << false << false << false;
    QTest::newRow("along the length") << int(LineColorMode::Length) << 3 << true << true << true << true;
    QTest::newRow("by loop, one stop") << int(LineColorMode::Loop) << 1 << true << false << false << false;
    QTest::newRow("by copy, eight stops") << int(LineColorMode::Copy) << 8 << false << true << false << true;
  }
  void OpenAsTheModeUses() {
    QFETCH(int, mode);
    QFETCH(int, stops);
    QFETCH(bool, add);
    QFETCH(bool, remove);
    QFETCH(bool, repeat);
    QFETCH(bool, steps);
    Shown s(Palette(LineColorMode(mode), size_t(stops)));
    QCOMPARE(s.Child<QToolButton>("addStop")->isEnabled(), add);
    QCOMPARE(s.Child<QToolButton>("removeStop")->isEnabled(), remove);
    QCOMPARE(s.Child<QSpinBox>("lineRepeat")->isEnabled(), repeat);
    QCOMPARE(s.Child<QCheckBox>("lineSteps")->isEnabled(), steps);
    // A palette of no name is the layer's own; one colour has none.
    QCOMPARE(s.Child<QComboBox>("namedPalette")->currentText(), stops ? QString("(own)") : QString("(none)"));
    int shown = 0;
    for (ColorPusher* stop : s.editor->findChildren<ColorPusher*>()) shown += stop->isVisibleTo(s.editor);
    QCOMPARE(shown, stops);
    // Every stop shown whole within the editor.
    for (ColorPusher* stop : s.editor->findChildren<ColorPusher*>())
      if (stop->isVisibleTo(s.editor))
        QVERIFY2(s.editor->rect().contains(QRect(stop->mapTo(s.editor, QPoint(0, 0)), stop->size())),
                 qPrintable(stop->objectName()));
  }
};

QTEST_MAIN(TestPaletteButton)
#include "test_palette_button.moc"
