#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "toolkit/color_pusher.h"
#include "toolkit/swatch_grid.h"

Q_DECLARE_METATYPE(Color)

namespace {

// Two full rows of four and a last row of two:
//   0 1 2 3
//   4 5 6 7
//   8 9
std::vector<Color> TenColors() {
  std::vector<Color> colors;
  for (int i = 0; i < 10; ++i) colors.push_back(Color(i * 20, 0, 0));
  return colors;
}

using Keys = QList<int>;

// The quick picks of ColorPusher: black, grey, maroon, ... in rows of eight.
constexpr Color kRed(255, 0, 0);
constexpr Color kYellow(255, 255, 0);
constexpr int kRedIndex = 10;

}  // namespace

class TestColorPusher : public QObject {
  Q_OBJECT

 private slots:
  void ArrowsWalkTheSwatches_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("chosen");  // -1: none
    QTest::addColumn<bool>("passedOn");  // the last key went on to the parent

    QTest::newRow("right along a row") << 1 << Keys{Qt::Key_Right, Qt::Key_Right} << 3 << -1 << false;
    QTest::newRow("right at a row's end runs on into the next") << 3 << Keys{Qt::Key_Right} << 4 << -1 << false;
    QTest::newRow("left at a row's start runs back into the one above") << 4 << Keys{Qt::Key_Left} << 3 << -1 << false;
    QTest::newRow("left stops at the first") << 0 << Keys{Qt::Key_Left} << 0 << -1 << false;
    QTest::newRow("right stops at the last") << 9 << Keys{Qt::Key_Right} << 9 << -1 << false;
    QTest::newRow("down keeps the column") << 1 << Keys{Qt::Key_Down, Qt::Key_Down} << 9 << -1 << false;
    QTest::newRow("down past the short last row lands on its end") << 6 << Keys{Qt::Key_Down} << 9 << -1 << false;
    QTest::newRow("up keeps the column") << 9 << Keys{Qt::Key_Up, Qt::Key_Up} << 1 << -1 << false;
    QTest::newRow("up from the second row's first swatch stays in the grid") << 4 << Keys{Qt::Key_Up} << 0 << -1
                                                                             << false;
    QTest::newRow("up from the top row is the menu's") << 2 << Keys{Qt::Key_Up} << 2 << -1 << true;
    QTest::newRow("down from the bottom row is the menu's") << 8 << Keys{Qt::Key_Down} << 8 << -1 << true;
    QTest::newRow("return chooses the current") << 0 << Keys{Qt::Key_Right, Qt::Key_Down, Qt::Key_Return} << 5 << 5
                                                << false;
    QTest::newRow("enter chooses the current") << 7 << Keys{Qt::Key_Enter} << 7 << 7 << false;
    QTest::newRow("space chooses the current") << 2 << Keys{Qt::Key_Left, Qt::Key_Space} << 1 << 1 << false;
    QTest::newRow("none current: an arrow starts on the first") << -1 << Keys{Qt::Key_Left} << 0 << -1 << false;
    QTest::newRow("none current: return chooses nothing and is the menu's") << -1 << Keys{Qt::Key_Return} << -1
                                                                            << -1 << true;
    QTest::newRow("escape chooses nothing and is the menu's") << 4 << Keys{Qt::Key_Right, Qt::Key_Escape} << 5 << -1
                                                              << true;
  }
  void ArrowsWalkTheSwatches() {
    QFETCH(int, start);
    QFETCH(Keys, keys);
    QFETCH(int, current);
    QFETCH(int, chosen);
    QFETCH(bool, passedOn);
    // The parent sees what the grid leaves, as a menu around it would.
    struct Parent : QWidget {
      QList<int> keysSeen;
      void keyPressEvent(QKeyEvent* e) override { keysSeen << e->key(); }
    } parent;
    const std::vector<Color> colors = TenColors();
    auto* grid = new SwatchGrid(colors, 4, &parent);
    grid->SetCurrent(start);
    QSignalSpy picks(grid, &SwatchGrid::Chosen);
    for (const int key : keys) QTest::keyClick(grid, Qt::Key(key));
    QCOMPARE(grid->Current(), current);
    QCOMPARE(picks.size(), chosen < 0 ? 0 : 1);
    if (chosen >= 0) QCOMPARE(picks.at(0).at(0).value<Color>(), colors[std::size_t(chosen)]);
    QCOMPARE(parent.keysSeen.isEmpty(), !passedOn);
    if (passedOn) QCOMPARE(parent.keysSeen, Keys{keys.last()});
  }

  // Only the left button chooses; a release between swatches chooses nothing.
  void LeftClickChooses_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("onSwatch");
    QTest::addColumn<bool>("chooses");
    QTest::newRow("left") << int(Qt::LeftButton) << true << true;
    QTest::newRow("right") << int(Qt::RightButton) << true << false;
    QTest::newRow("middle") << int(Qt::MiddleButton) << true << false;
    QTest::newRow("left between swatches") << int(Qt::LeftButton) << false << false;
  }
  void LeftClickChooses() {
    QFETCH(int, button);
    QFETCH(bool, onSwatch);
    QFETCH(bool, chooses);
    const std::vector<Color> colors = TenColors();
    SwatchGrid grid(colors, 4);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy picks(&grid, &SwatchGrid::Chosen);
    const QRect cell = grid.CellRect(6);
    // The spacing between the seventh swatch and the eighth.
    const QPoint at = onSwatch ? cell.center() : QPoint(cell.right() + 2, cell.center().y());
    QCOMPARE(grid.IndexAt(at), onSwatch ? 6 : -1);
    QTest::mouseClick(&grid, Qt::MouseButton(button), {}, at);
    QCOMPARE(picks.size(), chooses ? 1 : 0);
    if (chooses) QCOMPARE(picks.at(0).at(0).value<Color>(), colors[6]);
  }

  // The focused swatch carries a mark in the highlight colour that moves
  // with it; without focus there is none.
  void FocusedSwatchIsMarked() {
    QWidget window;
    auto* grid = new SwatchGrid(TenColors(), 4, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 100);
    grid->SetCurrent(1);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    // The mark runs round the cell, between its edge and the swatch.
    const auto marked = [&](int index) {
      const QImage image = grid->grab().toImage();
      const QRect cell = grid->CellRect(index);
      return image.pixelColor(cell.center().x(), cell.top() + 1) == highlight &&
             image.pixelColor(cell.left() + 1, cell.center().y()) == highlight;
    };
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    QVERIFY(marked(1));
    QTest::keyClick(grid, Qt::Key_Down);
    QVERIFY(marked(5));
    QVERIFY(!marked(1));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QVERIFY(!marked(5));
  }

  // The pop-up opened from the button: the keyboard starts on the swatch of
  // the button's colour (the first when it has none), and keys typed into
  // the pop-up's window reach the swatches as a desktop delivers them.
  void PopupTakesTheKeys_data() {
    QTest::addColumn<Color>("before");
    QTest::addColumn<int>("focused");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<Color>("after");
    QTest::addColumn<int>("changes");
    QTest::addColumn<bool>("mouseLeft");  // the mouse passed over the menu and left it

    QTest::newRow("right and return") << kRed << kRedIndex << Keys{Qt::Key_Right, Qt::Key_Return} << kYellow << 1 << false;
    QTest::newRow("escape keeps the colour") << kRed << kRedIndex << Keys{Qt::Key_Left, Qt::Key_Escape} << kRed << 0 << false;
    // A colour that is no swatch marks none (not black); an arrow starts
    // on the first.
    QTest::newRow("no colour marks no swatch") << Color::Null() << -1 << Keys{Qt::Key_Right, Qt::Key_Space}
                                               << Color(0, 0, 0) << 1 << false;
    QTest::newRow("a colour of no swatch marks none") << Color(1, 2, 3) << -1 << Keys{Qt::Key_Escape}
                                                      << Color(1, 2, 3) << 0 << false;
    QTest::newRow("down from the swatches to no colour") << kRed << kRedIndex << Keys{Qt::Key_Down, Qt::Key_Return}
                                                         << Color::Null() << 1 << false;
    QTest::newRow("down to no colour after the mouse left")
        << kRed << kRedIndex << Keys{Qt::Key_Down, Qt::Key_Return} << Color::Null() << 1 << true;
  }
  void PopupTakesTheKeys() {
    QFETCH(Color, before);
    QFETCH(int, focused);
    QFETCH(Keys, keys);
    QFETCH(Color, after);
    QFETCH(int, changes);
    QFETCH(bool, mouseLeft);
    QWidget window;
    auto* button = new ColorPusher(&window);
    button->resize(60, 24);
    button->SetData(Value::FromColor(before));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy changed(button, &ColorPusher::UserChanged);
    button->click();
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    auto* grid = menu->findChild<SwatchGrid*>();
    QVERIFY(grid);
    QTRY_COMPARE(menu->focusWidget(), grid);
    QCOMPARE(grid->Current(), focused);
    // The mark is drawn where the keyboard starts, and nowhere without one.
    const QImage shown = grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb highlight = grid->palette().color(QPalette::Highlight).rgb();
    int marked = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) marked += shown.pixel(x, y) == highlight;
    QCOMPARE(marked > 0, focused >= 0);
    if (mouseLeft) {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(menu, &leave);
    }
    for (const int key : keys) QTest::keyClick(menu->windowHandle(), Qt::Key(key));
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(button->GetColor(), after);
    QCOMPARE(changed.size(), changes);
  }
};

QTEST_MAIN(TestColorPusher)
#include "test_color_pusher.moc"
