// Help > About names every library the program is built with, each with its
// licence.
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "app/about.h"

namespace {

// The text's item of the library `name`; empty when none names it.
QString ItemOf(const QString& name) {
  for (const QString& item : AboutText().split(QStringLiteral("<li>")).mid(1))
    if (item.startsWith(name)) return item.section(QStringLiteral("</li>"), 0, 0);
  return QString();
}

// The shared libraries the executable itself links (its NEEDED entries),
// as the linker writes them: "libpng16.so.16".
QStringList LinkedLibraries() {
  QProcess readelf;
  readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(ORBILOQ_EXECUTABLE)});
  if (!readelf.waitForFinished(60000) || readelf.exitCode() != 0) return {};
  QStringList names;
  static const QRegularExpression kNeeded(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
  for (const QRegularExpressionMatch& m : kNeeded.globalMatch(QString::fromUtf8(readelf.readAllStandardOutput())))
    names << m.captured(1);
  return names;
}

}  // namespace

class TestAbout : public QObject {
  Q_OBJECT

 private slots:
  // Each library the program is built with: linked as a shared library
  // (Qt, libpng, libjpeg-turbo, libwebp, Clipper), through another (zlib,
  // through libpng), statically (AGG) or as headers (nlohmann-json).
  void NamesEachLibrary_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("licence");
    QTest::newRow("Qt") << "Qt " << "LGPL-3.0";
    QTest::newRow("AGG") << "Anti-Grain Geometry" << "BSD-3-Clause";
    QTest::newRow("Clipper") << "Clipper" << "Boost Software License 1.0";
    QTest::newRow("libpng") << "libpng" << "the libpng licence";
    QTest::newRow("zlib") << "zlib" << "the zlib licence";
    QTest::newRow("libjpeg-turbo") << "libjpeg-turbo" << "the IJG licence, BSD-3-Clause and the zlib licence";
    QTest::newRow("libwebp") << "libwebp" << "BSD-3-Clause";
    QTest::newRow("nlohmann-json") << "nlohmann-json" << "MIT";
  }
  void NamesEachLibrary() {
    QFETCH(QString, name);
    QFETCH(QString, licence);
    const QString item = ItemOf(name);
    QVERIFY2(!item.isEmpty(), qPrintable(AboutText()));
    QVERIFY2(item.contains(": " + licence), qPrintable(item));
  }

  // Every shared library the executable links, but the C and C++ runtime,
  // is named: a library linked later and not named fails here.
  void EveryLinkedLibraryIsNamed() {
    const QStringList linked = LinkedLibraries();
    QVERIFY2(linked.contains("libpng16.so.16"), qPrintable(linked.join(' ')));
    // The file name's start, and the name the text gives the library.
    const QList<std::pair<QString, QString>> named = {
        {"libQt6", "Qt "},          {"libpng", "libpng"},   {"libjpeg", "libjpeg-turbo"},
        {"libwebp", "libwebp"},     {"libpolyclipping", "Clipper"}, {"libz.", "zlib"}};
    // The sanitizers' runtimes too, and the system's OpenGL that Qt's
    // widgets bring in where the link keeps it.
    static const QRegularExpression kRuntime(QStringLiteral(
        "^(libc|libm|libstdc\\+\\+|libgcc_s|ld-linux.*|libasan|libubsan|libtsan|liblsan|libGLX|libOpenGL|libGL|libEGL)\\.so"));
    for (const QString& library : linked) {
      if (kRuntime.match(library).hasMatch()) continue;
      QString name;
      for (const auto& [start, text] : named)
        if (library.startsWith(start)) name = text;
      QVERIFY2(!name.isEmpty(), qPrintable(library + " is linked and not named in the About text"));
      QVERIFY2(!ItemOf(name).isEmpty(), qPrintable(library));
    }
  }
};

QTEST_GUILESS_MAIN(TestAbout)
#include "test_about.moc"
