#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "program_copy.h"
#include "test_files.h"

// What the command line refuses to make for a machine, and the hatch it
// makes: legal options whose hatch would take minutes and gigabytes are
// refused at once with a spacing and a size that fit, a file that would
// hold a single point is refused with a size that keeps two, and a back
// fill with no main fill over it is hatched across the curve's inside.

namespace {


// The value a hint gives after `option`: "Use --size-mm 0.027 or more."
QString Hinted(const QString& message, const QString& option) {
  const QRegularExpressionMatch m = QRegularExpression(QRegularExpression::escape(option) + " ([0-9.]+)").match(message);
  return m.hasMatch() ? m.captured(1) : QString();
}

// The points a G-code file moves to, in order, and the pen's strokes: each
// from the move before the pen goes down to the last before it goes up,
// with the layer comment it comes after.
struct GcodeStroke {
  QString layer;
  QList<QPointF> points;
};
QList<GcodeStroke> GcodeStrokes(const QByteArray& text) {
  QList<GcodeStroke> strokes;
  QString layer;
  QPointF at;
  bool down = false;
  static const QRegularExpression move("^G[01] X(-?[0-9.]+) Y(-?[0-9.]+)");
  for (const QByteArray& raw : text.split('\n')) {
    const QString line = QString::fromLatin1(raw);
    if (line.startsWith("; Layer: ")) layer = line.mid(9);
    if (line.startsWith("M3")) {
      down = true;
      strokes.append({layer, {at}});
    }
    if (line.startsWith("M5")) down = false;
    const QRegularExpressionMatch m = move.match(line);
    if (!m.hasMatch()) continue;
    at = QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
    if (down) strokes.last().points.append(at);
  }
  return strokes;
}

// How far `p` lies from the segment from a to b.
double Distance(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  const double len2 = QPointF::dotProduct(d, d);
  const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0.0;
  const QPointF q = a + t * d - p;
  return std::hypot(q.x(), q.y());
}

}  // namespace

class TestMachineLimits : public QObject {
  Q_OBJECT

 private slots:
  // Hatches that would run for minutes into gigabytes: refused before a
  // line is made (the crossings counted from the points) or as soon as
  // the lines pass their limit, and --info's plotting time with them.
  void HatchPastItsLimit_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("reason");
    // Ten minutes and 10 GB for a 3.7 GB file without the limit.
    QTest::newRow("720 copies at 100 m") << QStringList{"--copies", "720", "--turn-step", "0.5", "--hatch-mm", "0.05",
                                                         "--size-mm", "100000"}
                                         << "The hatch lines would cross the curves 36025490014 times, more than "
                                            "the 268435456 that can be hatched.";
    // Few crossings for each of its 2 million lines, but some 30 million strokes.
    QTest::newRow("one curve at 100 m") << QStringList{"--hatch-mm", "0.05", "--size-mm", "100000"}
                                        << "The hatch would make ";
  }
  void HatchPastItsLimit() {
    QFETCH(QStringList, options);
    QFETCH(QString, reason);
    Program program;
    const auto r = program.Run(QStringList{"--export", "x.gcode"} + options);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.startsWith("orbiloq: Plot has not been saved: " + reason), qPrintable(r.err));
    QVERIFY2(r.err.contains(QRegularExpression(" Use --hatch-mm [0-9.]+ or more, or --size-mm [0-9.]+ or less.\n$")),
             qPrintable(r.err));
    QCOMPARE(program.Written(), QStringList());

    // The hints fit: each alone is no longer refused for the hatch.
    for (const QString& option : {QString("--size-mm"), QString("--hatch-mm")}) {
      const QString value = Hinted(r.err, option);
      QVERIFY(!value.isEmpty());
      QStringList hinted = options;
      hinted[hinted.indexOf(option) + 1] = value;
      const auto info = program.Run(QStringList{"--info"} + hinted);
      QVERIFY2(info.code == 0 && info.err.isEmpty(), qPrintable(option + " " + value + ": " + info.err));
      QVERIFY(QJsonDocument::fromJson(info.out.toUtf8()).object().contains("penLifts"));
    }

    // --info gives the curve's facts and says why there is no plotting time.
    const auto info = program.Run(QStringList{"--info"} + options);
    QCOMPARE(info.code, 1);
    QVERIFY2(info.err.startsWith("orbiloq: " + reason), qPrintable(info.err));
    const QJsonObject o = QJsonDocument::fromJson(info.out.toUtf8()).object();
    QVERIFY(o.contains("name"));
    QVERIFY(!o.contains("penLifts") && !o.contains("plotSeconds"));
    QCOMPARE(program.Written(), QStringList());
  }

  // Every pass draws every stroke again: past the points a machine's file
  // may hold (210 million points at 20 passes of 720 copies at P = 53),
  // refused at once with the passes that fit, and the plotting time too.
  void PassesPastTheMost() {
    Program program;
    const QStringList options = {"--copies", "720", "-p", "53", "--passes", "20", "--size-mm", "150"};
    const QString said = "With 20 passes the file would hold 210543120 points, more than the 75497472 it may have. "
                         "Use --passes 7 or fewer.\n";
    const auto r = program.Run(QStringList{"--export", "x.nc"} + options);
    QCOMPARE(r.err, "orbiloq: Plot has not been saved: " + said);
    QCOMPARE(r.code, 1);
    const auto info = program.Run(QStringList{"--info"} + options);
    QCOMPARE(info.err, "orbiloq: " + said);
    QCOMPARE(info.code, 1);
    QVERIFY(!QJsonDocument::fromJson(info.out.toUtf8()).object().contains("penLifts"));
    QCOMPARE(program.Written(), QStringList());
  }

  // A plot that every point of the file would put in one place: refused
  // in each machine format at its own unit, naming a size that keeps two.
  void SinglePointRefused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("unit");
    // HP-GL's unit is 0.025 mm: a micrometre plot is one point (hp2xx then runs away).
    QTest::newRow("HP-GL") << QStringList{"--export", "x.hpgl", "--size-mm", "0.001"} << "HPGL" << "0.025";
    QTest::newRow("HP-GL below its unit") << QStringList{"--export", "x.plt", "--size-mm", "0.01", "--tolerance-mm", "0"}
                                          << "HPGL" << "0.025";
    // A laser turned on and off again at the origin, with no move.
    QTest::newRow("G-code, every point")
        << QStringList{"--export", "x.gcode", "--size-mm", "0.0005", "--tolerance-mm", "0"} << "G-code" << "0.001";
    QTest::newRow("G-code, simplified to its seam") << QStringList{"--export", "x.nc", "--size-mm", "0.005"}
                                                    << "G-code" << "0.001";
    QTest::newRow("lines-only SVG") << QStringList{"--export", "x.svg", "--lines-only", "--size-mm", "0.005",
                                                   "--tolerance-mm", "0.01"}
                                    << "SVG" << "0.001";
    QTest::newRow("G-code from its centre, hatched")
        << QStringList{"--export", "x.gcode", "--size-mm", "0.001", "--origin", "centre", "--hatch-mm", "0.05"}
        << "G-code" << "0.001";
  }
  void SinglePointRefused() {
    QFETCH(QStringList, args);
    QFETCH(QString, format);
    QFETCH(QString, unit);
    Program program;
    const auto r = program.Run(args);
    QCOMPARE(r.code, 1);
    const QString said = "orbiloq: Plot has not been saved: At this size the whole plot would be a single point in "
                         "the " + format + " file, which writes steps of " + unit + " mm. Use --size-mm ";
    QVERIFY2(r.err.startsWith(said) && r.err.endsWith(" or more.\n"), qPrintable(r.err));
    QCOMPARE(program.Written(), QStringList());

    // The size named is written, with two points or more apart.
    const QString size = Hinted(r.err, "--size-mm");
    QVERIFY(size.toDouble() > args[args.indexOf("--size-mm") + 1].toDouble());
    QStringList fixed = args;
    fixed[fixed.indexOf("--size-mm") + 1] = size;
    const auto again = program.Run(fixed);
    QVERIFY2(again.code == 0 && again.err.isEmpty(), qPrintable(size + ": " + again.err));
    const QString text = QString::fromLatin1(ReadAll(program.Path(args[1])));
    // Every pair of numbers the file moves to: HP-GL's PU/PD, G-code's X Y, the SVG's paths.
    const QRegularExpression pairs(format == "HPGL"     ? "(-?\\d+),(-?\\d+)"
                                          : format == "G-code" ? "G1 X(-?[0-9.]+) Y(-?[0-9.]+)"
                                                               : "(-?[0-9.]+),(-?[0-9.]+)");
    QSet<QString> points;
    for (auto m = pairs.globalMatch(text); m.hasNext();) {
      const auto match = m.next();
      points.insert(match.captured(1) + ' ' + match.captured(2));
    }
    if (format == "G-code") {
      // The move to the first point is a G0.
      static const QRegularExpression start("G0 X(-?[0-9.]+) Y(-?[0-9.]+)\nM3");
      const auto m = start.match(text);
      QVERIFY(m.hasMatch());
      points.insert(m.captured(1) + ' ' + m.captured(2));
    }
    QVERIFY2(points.size() >= 2, qPrintable(text.left(2000)));
  }

  // A back fill with no main fill painted over the curve (no main colour,
  // or a curve round an even number of times, which even-odd leaves
  // empty) shows across the whole disc: its hatch crosses the curve's
  // inside, through the centre, as the picture shows it.
  void BackFillCoversTheDisc_data() {
    QTest::addColumn<QStringList>("curve");
    // A cardioid-like epicycloid of 4 cusps round the centre.
    QTest::newRow("no main fill") << QStringList{"--family", "epicycloid", "-p", "1", "-q", "4", "--fill-main", "none"};
    QTest::newRow("no main fill, lines-only SVG")
        << QStringList{"--family", "epicycloid", "-p", "1", "-q", "4", "--fill-main", "none", "--lines-only"};
    QTest::newRow("twice round") << QStringList{"--family", "epicycloid", "-p", "2", "-q", "8", "--fill-main",
                                                "#00ff00"};
  }
  void BackFillCoversTheDisc() {
    QFETCH(QStringList, curve);
    Program program;
    const bool svg = curve.contains("--lines-only");
    const QString file = svg ? "x.svg" : "x.gcode";
    // Lines 1 mm apart: one passes within half a millimetre of the centre;
    // not joined into zig-zags, so that each is a line of its own.
    const auto r = program.Run(QStringList{"--export", file, "--size-mm", "100", "--hatch-mm", "1", "--fill-back",
                                           "#0000ff", "--no-gradient", "--join-mm", "0"} +
                               curve);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    QList<QLineF> back;
    const QByteArray text = ReadAll(program.Path(file));
    if (svg) {
      // The back fill's pen is a layer of its own: its paths are two-point lines "M x,y L x,y".
      const qsizetype from = text.indexOf("back fill\" vpype");
      QVERIFY2(from >= 0, text.left(3000).constData());
      static const QRegularExpression line("d=\"M([0-9.]+),([0-9.]+) L ([0-9.]+),([0-9.]+)\"");
      for (auto m = line.globalMatch(QString::fromLatin1(text.mid(from))); m.hasNext();) {
        const auto match = m.next();
        // The SVG's y grows downwards: the centre is the centre either way.
        back.append(QLineF(match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
                           match.captured(4).toDouble()));
      }
    } else {
      const QList<GcodeStroke> strokes = GcodeStrokes(text);
      for (const GcodeStroke& s : strokes) {
        QVERIFY(s.layer != "Fill");  // no main fill is painted
        if (s.layer == "Back fill" && s.points.size() == 2) back.append(QLineF(s.points[0], s.points[1]));
      }
    }
    QVERIFY2(back.size() > 50, qPrintable(QString::number(back.size())));
    const QPointF centre(50, 50);
    bool crossed = false;
    for (const QLineF& l : back) crossed = crossed || Distance(centre, l.p1(), l.p2()) < 0.51;
    QVERIFY2(crossed, "no back fill line crosses the curve's inside at the centre");
  }
};

QTEST_GUILESS_MAIN(TestMachineLimits)
#include "test_machine_limits.moc"
