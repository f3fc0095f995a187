/*
 * Checks the conversion of colours to "#rrggbb" text and back, each direction against fixed
 * expectations rather than by a round trip. Qt Test runs each test once per row of its _data
 * partner, so column names and types must agree between the two.
 */
#include <QTest>

#include <optional>

#include "base/color.h"

Q_DECLARE_METATYPE(Color)
Q_DECLARE_METATYPE(std::optional<Color>)

class TestColor : public QObject {
  Q_OBJECT

 private slots:
  void Writes_data() {
    QTest::addColumn<Color>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("black") << Color(0, 0, 0) << "#000000";
    QTest::newRow("each channel in its place") << Color(1, 2, 255) << "#0102ff";
    QTest::newRow("lower-case digits") << Color(0xab, 0xcd, 0xef) << "#abcdef";
    // Null and white both write as "#ffffff", so the text alone cannot tell them apart.
    QTest::newRow("null, as its bits") << Color::Null() << "#ffffff";
  }
  void Writes() {
    QFETCH(Color, color);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(ColorHex(color)), text);
    // Starting from a non-empty string shows that the append keeps what is already there.
    std::string appended = "fill=";
    AppendColorHex(appended, color);
    QCOMPARE(QString::fromStdString(appended), "fill=" + text);
  }

  // Exactly '#' and six hex digits of either case; blanks are the caller's.
  void Parses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Color>>("color");
    QTest::newRow("lower case") << "#0102ff" << std::optional(Color(1, 2, 255));
    QTest::newRow("upper case") << "#ABCDEF" << std::optional(Color(0xab, 0xcd, 0xef));
    QTest::newRow("mixed case") << "#aBc0D9" << std::optional(Color(0xab, 0xc0, 0xd9));
    QTest::newRow("white") << "#ffffff" << std::optional(Color(255, 255, 255));
    const std::optional<Color> none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("hash alone") << "#" << none;
    QTest::newRow("five digits") << "#12345" << none;
    QTest::newRow("seven digits") << "#1234567" << none;
    // Seven characters, the valid length, so only the missing '#' can reject it.
    QTest::newRow("no hash") << "1234567" << none;
    QTest::newRow("leading blank") << " #123456" << none;
    QTest::newRow("trailing newline") << "#123456\n" << none;
    QTest::newRow("not hex") << "#12345g" << none;
    // Right length again; a general number parser such as strtol would accept this sign.
    QTest::newRow("sign") << "#+12345" << none;
    QTest::newRow("blank inside") << "# 12345" << none;
    QTest::newRow("0x prefix") << "#0x1234" << none;
    QTest::newRow("name") << "navy" << none;
  }
  void Parses() {
    QFETCH(QString, text);
    QFETCH(std::optional<Color>, color);
    const std::optional<Color> parsed = ParseColorHex(text.toStdString());
    // A mismatch returns here, so the dereference below never meets an empty result.
    QCOMPARE(parsed.has_value(), color.has_value());
    // Comparing whole words also catches white parsed as Null.
    if (color) QCOMPARE(parsed->word, color->word);
  }
};

QTEST_APPLESS_MAIN(TestColor)
#include "test_color.moc"
