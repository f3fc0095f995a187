#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/orbiloq.h"
#include "app/run_orbiloq.h"
#include "app/shown_window.h"
#include "plot/curve.h"
#include "plot/plot_model.h"
#include "settings/settings_file.h"
#include "settings/settings_stream.h"
#include "close_enough.h"
#include "test_files.h"

namespace {

SerializeSettingsFunction Serializer(Orbiloq& w) {
  return [&w](SettingsStream& s) { w.SerializeSettings(s); };
}

bool Load(Orbiloq& w, std::string bytes) {
  SettingsStream s = SettingsStream::FromBytes(std::move(bytes));
  return LoadSettings(s, Serializer(w));
}

std::vector<Value> Values(Orbiloq& w) {
  std::vector<Value> v;
  for (SettingsControl* c : w.Panel().SettingsOrder()) v.push_back(c->GetData());
  return v;
}

void SetText(SpinField* f, const char* text) { f->findChild<QLineEdit*>()->setText(text); }

// A window whose every input differs from the defaults.
void ChangeEverything(Orbiloq& w) {
  InputPanel& p = w.Panel();
  SetText(p.edArmLength, "33.25");
  SetText(p.edBaseCircleRad, "");  // empty: stored as the Null double
  SetText(p.edPenWidth, "2");
  SetText(p.edValP, "7");
  SetText(p.edValQ, "-4");
  p.LineColor->SetData(Value::FromColor(Color::Null()));
  p.FillColorM1->SetData(Value::FromColor(Color(1, 2, 3)));
  p.FillColorM2->SetData(Value::FromColor(Color(4, 5, 6)));
  p.FillColorB1->SetData(Value::FromColor(Color(7, 8, 9)));
  p.FillColorB2->SetData(Value::FromColor(Color(10, 11, 12)));
  p.optGradient->SetData(Value::FromInt(0));
  p.CurveType->SetData(Value::FromInt(Hypotrochoid));
  p.optZoom->SetData(Value::FromInt(1));
}

QByteArray Hex(const std::string& bytes, size_t count) {
  return QByteArray(bytes.data(), qsizetype(std::min(count, bytes.size()))).toHex(' ');
}

std::string ReadFile(const QString& path) { return ReadAll(path).toStdString(); }

// Runs the whole program once against configPath: answers a message box if
// one comes, then closes the window. Returns the message shown, if any.
QString RunOnce(const QString& configPath) {
  QString message;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      message = box->text();
      box->accept();
      return;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<Orbiloq*>(w) && w->isVisible()) w->close();
  });
  driver.start(300);
  RunOrbiloq(configPath.toStdString());
  return message;
}

}  // namespace

class TestWindowSettings : public QObject {
  Q_OBJECT

 private slots:
  void DefaultsStoreExactly() {
    Orbiloq w;
    const std::string bytes = SettingsBytes(w);
    QCOMPARE(bytes.size(), size_t(129));
    QCOMPARE(Hex(bytes, 87),
             QByteArray("64 61 74 61 03 00 00 00 00 00 00 5c 40 01 01 03 00 00 00 00 00 20 62 40 "
                        "01 01 02 05 00 00 00 01 01 02 05 00 00 00 01 01 02 0c 00 00 00 01 01 28 "
                        "00 00 80 00 28 00 ff 00 00 28 ff ff 00 00 28 00 00 80 00 28 00 ff ff 00 "
                        "02 01 00 00 00 02 02 00 00 00 02 00 00 00 00"));
    QCOMPARE(bytes[87], '\x02');  // placement version 1
    QCOMPARE(Hex(bytes.substr(121), 8), QByteArray("65 6e 64 00 7d 00 00 00"));
  }

  void EveryInputRoundTrips() {
    Orbiloq a;
    ChangeEverything(a);
    const std::string bytes = SettingsBytes(a);
    Orbiloq b;
    QVERIFY(Load(b, bytes));
    QCOMPARE(Values(b), Values(a));
    QCOMPARE(b.Panel().edBaseCircleRad->GetData().ToDouble(), kDoubleNull);
    QCOMPARE(b.Panel().LineColor->GetColor(), Color::Null());
  }

  void UnreadableFieldStoresErrorAndReloadsEmpty() {
    Orbiloq a;
    SetText(a.Panel().edValQ, "12x");
    const std::string bytes = SettingsBytes(a);
    QCOMPARE(bytes.size(), size_t(129 - 4 - 1 + 1));  // tag and payload give way to one 07
    QCOMPARE(bytes[40], '\x07');
    Orbiloq b;
    QVERIFY(Load(b, bytes));
    QCOMPARE(b.Panel().edValQ->GetData(), Value::FromInt(kIntNull));
  }

  void FailedLoadRestoresEveryInput_data() {
    QTest::addColumn<int>("cut");  // bytes dropped from the end; 0 spoils the frame length
    QTest::newRow("frame length off by one") << 0;
    QTest::newRow("cut in the end marker") << 6;
    QTest::newRow("cut in the placement") << 20;
  }

  void FailedLoadRestoresEveryInput() {
    QFETCH(int, cut);
    Orbiloq source;
    ChangeEverything(source);
    // Maximized, so that a placement applied before the failure has
    // something for the rollback to undo.
    source.setWindowState(Qt::WindowMaximized);
    std::string bytes = SettingsBytes(source);
    QCOMPARE(uint8_t(bytes[120]), uint8_t(WindowPlacement::kMaximized));
    if (cut == 0)
      bytes[125] += 1;
    else
      bytes.resize(bytes.size() - size_t(cut));

    Orbiloq w;
    w.Panel().edValP->SetData(Value::FromInt(9));
    const std::vector<Value> before = Values(w);
    const QSize sizeBefore = w.size();
    QVERIFY(!Load(w, bytes));
    QCOMPARE(Values(w), before);
    QVERIFY(!w.isMaximized());
    QCOMPARE(w.size(), sizeBefore);
  }

  void ValuesOfAnotherKindAreConverted() {
    Orbiloq w;
    std::string bytes = SettingsBytes(w);
    // LineColor: a double where a colour belongs; CurveType: a case that
    // does not exist; optZoom: an int64 1.
    const std::string doubleOne("\x03\x00\x00\x00\x00\x00\x00\xf0\x3f", 9);
    bytes.replace(47, 5, doubleOne);
    const size_t shift = doubleOne.size() - 5;
    bytes.replace(77 + shift + 1, 4, std::string("\x07\x00\x00\x00", 4));
    bytes.replace(82 + shift, 5, std::string("\x0b\x01\x00\x00\x00\x00\x00\x00\x00", 9));
    const size_t frame = bytes.size() - 4;
    for (int i = 0; i < 4; ++i) bytes[frame + i] = char((frame - 0) >> (8 * i));
    QVERIFY(Load(w, bytes));
    QCOMPARE(w.Panel().LineColor->GetColor(), Color::Null());
    QCOMPARE(w.Panel().CurveType->Index(), kIntNull);
    QVERIFY(w.Panel().optZoom->isChecked());
    w.BuildPlot();  // an empty selector draws an epicycloid
    QCOMPARE(w.Panel().RollingRad->text(), QString("Rolling Radius : 60.42"));
  }

  void PlacementIsRestored_data() {
    QTest::addColumn<uint8_t>("flags");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << uint8_t(0) << false;
    QTest::newRow("maximized") << uint8_t(0x40) << true;
    QTest::newRow("minimized opens normal") << uint8_t(0x80) << false;
  }

  void PlacementIsRestored() {
    QFETCH(uint8_t, flags);
    QFETCH(bool, maximized);
    Orbiloq w;
    WindowPlacement p;
    // Inside the test screen's 800 x 600 with room for a frame.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(area.width() >= 760 && area.height() >= 580);
    // Above the window's smallest size, which would otherwise enlarge it.
    QVERIFY(w.minimumWidth() <= 745 && w.minimumHeight() <= 540);
    p.normal = {40, 40, 785, 580};
    p.flags = flags;
    w.ApplyPlacement(p);
    QCOMPARE(w.isMaximized(), maximized);
    QVERIFY(!w.isMinimized());
    QCOMPARE(w.GetPlacement().normal, p.normal);
    QCOMPARE(w.geometry(), QRect(40, 40, 745, 540));
  }

  // At its design size in the middle of the work area.
  void NeverShownPlacementOpensWhereANewWindowWould() {
    Orbiloq w;
    const QSize design = w.size();
    WindowPlacement p = w.GetPlacement();
    QCOMPARE(p.normal, Rect());
    w.setGeometry(3, 4, design.width() + 50, design.height() + 30);
    w.ApplyPlacement(p);
    QCOMPARE(w.size(), design);
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    QCOMPARE_NEAR(w.frameGeometry().center().x(), middle.x(), 1);
    QCOMPARE_NEAR(w.frameGeometry().center().y(), middle.y(), 1);
    QCOMPARE(w.GetPlacement().normal, Rect());
  }

  // A shown window keeps the rectangle it last had in the normal state, and
  // the next window opens there, maximized if this one was.
  void ShownWindowsPlacementCarriesOver() {
    Orbiloq a;
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    // Room left for a frame on the test screen, so nothing is clamped.
    const QRect normal(20, 40, a.width() + 8, a.height() + 10);
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().adjusted(4, 30, -4, -4).contains(normal));
    a.setGeometry(normal);
    QTRY_COMPARE(a.geometry(), normal);
    QCOMPARE(a.GetPlacement().normal, (Rect{20, 40, 20 + normal.width(), 40 + normal.height()}));
    QVERIFY(!a.GetPlacement().IsMaximized());

    a.showMaximized();
    QTRY_VERIFY(a.isMaximized());
    QTRY_VERIFY(a.geometry() != normal);
    const WindowPlacement p = a.GetPlacement();
    QVERIFY(p.IsMaximized());
    QCOMPARE(p.normal, (Rect{20, 40, 20 + normal.width(), 40 + normal.height()}));
    const QRect now = a.geometry();
    QCOMPARE(p.current, (Rect{now.left(), now.top(), now.left() + now.width(), now.top() + now.height()}));

    Orbiloq b;
    QVERIFY(Load(b, SettingsBytes(a)));
    QVERIFY(b.isMaximized());
    QCOMPARE(b.GetPlacement().normal, p.normal);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QTRY_COMPARE(b.geometry(), a.geometry());
    b.showNormal();
    QTRY_COMPARE(b.geometry(), normal);
  }

  // The main routine in a folder of its own: the first run writes the file,
  // a damaged file is reported once and replaced, a folder is passed over.
  void MainRoutine() {
    QTemporaryDir dir;
    const QString path = dir.filePath("orbiloq.cfg");
    QCOMPARE(RunOnce(path), QString());
    const std::string first = ReadFile(path);
    QCOMPARE(first.size(), size_t(129));
    QCOMPARE(first.substr(0, 4), std::string("data"));

    QVERIFY(WriteAll(path, QByteArray::fromStdString(first.substr(0, 60))));
    QCOMPARE(RunOnce(path), QString("Error loading configuration file!"));
    const std::string replaced = ReadFile(path);
    QCOMPARE(replaced.size(), size_t(129));
    QCOMPARE(replaced.substr(0, 87), first.substr(0, 87));

    const QString folder = dir.filePath("folder.cfg");
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(RunOnce(folder), QString());
    QVERIFY(QFileInfo(folder).isDir());
  }
};

QTEST_MAIN(TestWindowSettings)
#include "test_window_settings.moc"
