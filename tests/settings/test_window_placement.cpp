/*
 * Checks the saved window placement in two parts: its byte record and the fitting of a restored
 * rectangle onto the current screens. Record tests compare exact bytes and read variants back
 * through SettingsStream, including which flag bits survive. Clamp tests pass a rectangle, the
 * screens and the frame margins to ClampPlacement and compare the resulting corners.
 */
#include <QTest>

#include <limits>
#include <vector>

#include "settings/settings_stream.h"
#include "settings/window_placement.h"
#include "value_qtest.h"

// Lets these types be used as columns of the test tables.
Q_DECLARE_METATYPE(Rect)
Q_DECLARE_METATYPE(FrameMargins)
Q_DECLARE_METATYPE(std::vector<Rect>)

char* toString(const Rect& r) {
  // QTest frees the returned text with delete[], so it has to be a qstrdup copy and not a pointer
  // into the temporary string.
  return qstrdup(qPrintable(QString("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom)));
}

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

const std::vector<Rect> kOneScreen{{0, 0, 1920, 1040}};
// On kOneScreen this frame leaves 8 to 1912 across and 31 to 1032 down for the rectangle, the
// limits behind most results in Clamp_data.
const FrameMargins kFrame{8, 31, 8, 8};

}  // namespace

class TestWindowPlacement : public QObject {
  Q_OBJECT

 private slots:
  void RecordBytes() {
    // The low five flag bits are no window state. They are set here to show that they are not
    // written: the last byte is 40.
    WindowPlacement placement{1, {10, 20, 30, 40}, {-1, -2, -3, -4}, WindowPlacement::kMaximized | 0x1F};
    SettingsStream out;
    SerializePlacementRecord(out, placement);
    // The version is stored plus one as a packed count, so 1 becomes 02. Two rectangles of four
    // 32-bit numbers follow, lowest byte first, then the flag byte: 34 bytes.
    const QByteArray expected = Hex(
        "02 0a 00 00 00 14 00 00 00 1e 00 00 00 28 00 00 00"
        " ff ff ff ff fe ff ff ff fd ff ff ff fc ff ff ff 40");
    QCOMPARE(AsQt(out.Bytes()), expected);

    SettingsStream in = SettingsStream::FromBytes(out.Bytes());
    // Starts with a wrong version and stray flags, which reading has to replace.
    WindowPlacement read{7, {}, {}, 0x1F};
    SerializePlacementRecord(in, read);
    QVERIFY(!in.IsError());
    QCOMPARE(read.version, 1);
    QCOMPARE(read.normal, placement.normal);
    QCOMPARE(read.current, placement.current);
    QCOMPARE(int(read.flags), int(WindowPlacement::kMaximized));
  }

  void ReadRecord_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("carriesFullScreen");
    const QByteArray rects(32, '\0');
    QTest::newRow("every flag bit") << Hex("02") + rects + Hex("ff") << true << 1 << true << true << true << true;
    // The full-screen bit is still reported for version 0. CarriesFullScreen tells separately that
    // this version does not carry that state.
    QTest::newRow("version 0") << Hex("01") + rects + Hex("20") << true << 0 << false << false << true << false;
    QTest::newRow("version in long form")
        << Hex("ff 05 00 00 00") + rects + Hex("80") << true << 4 << true << false << false << true;
    // The version read before the cut stays in the placement, while no state flag is set.
    QTest::newRow("flags missing") << Hex("02") + rects << false << 1 << false << false << false << true;
  }
  void ReadRecord() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    QFETCH(int, version);
    QFETCH(bool, minimized);
    QFETCH(bool, maximized);
    QFETCH(bool, fullScreen);
    QFETCH(bool, carriesFullScreen);
    SettingsStream in = SettingsStream::FromBytes(AsStd(bytes));
    WindowPlacement placement;
    SerializePlacementRecord(in, placement);
    QCOMPARE(in.IsError(), !loads);
    QCOMPARE(placement.version, version);
    QCOMPARE(placement.IsMinimized(), minimized);
    QCOMPARE(placement.IsMaximized(), maximized);
    QCOMPARE(placement.IsFullScreen(), fullScreen);
    QCOMPARE(placement.CarriesFullScreen(), carriesFullScreen);
    // Matters for the row with flag byte ff: bits outside the state must be dropped on reading
    // too.
    QCOMPARE(placement.flags & ~WindowPlacement::kStateFlags, 0);
  }

  void Clamp_data() {
    QTest::addColumn<Rect>("normal");
    QTest::addColumn<std::vector<Rect>>("screens");
    QTest::addColumn<FrameMargins>("frame");
    QTest::addColumn<Rect>("expected");
    QTest::newRow("inside stays") << Rect{100, 100, 800, 600} << kOneScreen << kFrame << Rect{100, 100, 800, 600};
    // Moved, not cut: the width of 700 is kept, so the right edge at 1912 puts the left one at
    // 1212.
    QTest::newRow("past the right edge")
        << Rect{1500, 100, 2200, 600} << kOneScreen << kFrame << Rect{1212, 100, 1912, 600};
    QTest::newRow("past the left and top")
        << Rect{-300, -50, 400, 350} << kOneScreen << kFrame << Rect{8, 31, 708, 431};
    QTest::newRow("past the bottom") << Rect{100, 900, 800, 1300} << kOneScreen << kFrame << Rect{100, 632, 800, 1032};
    // 3100 by 2100 cannot fit by moving, so it is cut to the whole usable area.
    QTest::newRow("larger than the screen")
        << Rect{-100, -100, 3000, 2000} << kOneScreen << kFrame << Rect{8, 31, 1912, 1032};
    // The same rectangle as in the next row, where a second screen holds it and it stays put.
    QTest::newRow("on a removed monitor")
        << Rect{2500, 200, 3300, 800} << kOneScreen << kFrame << Rect{1112, 200, 1912, 800};
    QTest::newRow("second monitor at the right")
        << Rect{2500, 200, 3300, 800} << std::vector<Rect>{{0, 0, 1920, 1040}, {1920, 0, 3840, 1080}} << kFrame
        << Rect{2500, 200, 3300, 800};
    // Limits follow the screen it lies on: the left edge becomes -1280 + 8 = -1272, and the width
    // of 1100 is kept.
    QTest::newRow("second monitor at the left")
        << Rect{-1500, 40, -400, 640} << std::vector<Rect>{{-1280, 0, 0, 1024}, {0, 0, 1920, 1040}} << kFrame
        << Rect{-1272, 40, -172, 640};
    QTest::newRow("no frame") << Rect{-10, -10, 90, 90} << kOneScreen << FrameMargins{} << Rect{0, 0, 100, 100};
    QTest::newRow("never shown stays empty") << Rect{} << kOneScreen << kFrame << Rect{8, 31, 8, 31};
    // A right edge left of the left one counts as size zero, anchored at the left top corner.
    QTest::newRow("inverted stays empty")
        << Rect{500, 500, 100, 100} << kOneScreen << kFrame << Rect{500, 500, 500, 500};
    // The width, kMax - kMin, does not fit in 32 bits, so this row catches overflow in the size
    // arithmetic.
    QTest::newRow("extreme corners") << Rect{kMin, kMin, kMax, kMax} << kOneScreen << kFrame << Rect{8, 31, 1912, 1032};
    QTest::newRow("extreme inverted corners")
        << Rect{kMax, kMax, kMin, kMin} << kOneScreen << kFrame << Rect{1912, 1032, 1912, 1032};
    // With no screen to fit to, the rectangle comes back unchanged and the frame plays no part.
    QTest::newRow("no screens kept") << Rect{-5, -5, 5, 5} << std::vector<Rect>{} << kFrame << Rect{-5, -5, 5, 5};
  }
  void Clamp() {
    QFETCH(Rect, normal);
    QFETCH(std::vector<Rect>, screens);
    QFETCH(FrameMargins, frame);
    QFETCH(Rect, expected);
    QCOMPARE(ClampPlacement(normal, screens, frame), expected);
  }
};

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
