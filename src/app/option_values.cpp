/*
 * Turns the text of command-line options into numbers, and into error messages when it cannot.
 * ReadNumber does the reading for fractional values; ParseNumber adds the refusal of other text,
 * and ParseDouble also refuses infinities. ParseInt reads whole numbers by itself. A Range serves
 * only to word the messages: a finite number outside low to high is returned as it is, so the
 * limits must be applied elsewhere.
 */
#include "app/option_values.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "base/null.h"

// Works on UTF-16 units. The halves of a surrogate pair lie outside the ranges tested, so such
// characters pass through whole.
QString TerminalText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
      out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
    else if (u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069))
      out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    else
      out += c;
  }
  return out;
}

QString Dashed(const QString& option) {
  return (option.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + option;
}

// Fifteen significant digits keep a limit such as 1000 from being written with an exponent.
QString RangeText(const Range& range, bool whole) {
  return QStringLiteral("%1 takes %2 from %3 to %4")
      .arg(QLatin1String(range.name), whole ? QStringLiteral("whole numbers") : QStringLiteral("numbers"),
           QString::number(range.low, 'g', 15), QString::number(range.high, 'g', 15));
}

std::optional<double> ReadNumber(const QString& text) {
  const QString t = text.trimmed();
  // Needs at least one digit in the mantissa: "5." and ".5" match, while ".", "inf" and "0x10" do
  // not.
  static const QRegularExpression kNumber(
      QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  const QRegularExpressionMatch number = kNumber.match(t);
  if (!number.hasMatch()) return std::nullopt;
  // Read without the locale, which may want a decimal comma.
  const std::string digits = (t.startsWith(QLatin1Char('+')) ? t.mid(1) : t).toStdString();
  // std::from_chars accepts no leading plus sign, which is why it was cut off above.
  double v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(v)) return v;
  // Out of the double range: too small a magnitude reads as 0, too large
  // a one is no finite number at all.
  const QString mantissa = number.captured(1);
  const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
  const QString whole = point < 0 ? mantissa : mantissa.left(point);
  qsizetype leading = 0;
  while (leading < whole.size() && whole[leading] == QLatin1Char('0')) ++leading;
  const long long exponent = number.captured(2).isEmpty() ? 0 : number.captured(2).mid(1).toLongLong();
  // Adds the exponent to the count of whole digits after leading zeros. "1e-400" gives -400 + 1 =
  // -399 and reads as 0; "1e400" gives 401 and reads as infinity.
  if (exponent + (whole.size() - leading) <= 0) return 0.0;
  const double infinity = std::numeric_limits<double>::infinity();
  return t.startsWith(QLatin1Char('-')) ? -infinity : infinity;
}

double ParseNumber(const QString& option, const QString& text) {
  const std::optional<double> v = ReadNumber(text);
  if (!v) throw UsageError{QStringLiteral("%1: \"%2\" is not a number").arg(Dashed(option), text)};
  return *v;
}

double ParseDouble(const QString& option, const QString& text, const Range& range) {
  const double v = ParseNumber(option, text);
  if (std::isfinite(v)) return v;
  throw UsageError{
      QStringLiteral("%1: %2 is out of range; %3").arg(Dashed(option), text.trimmed(), RangeText(range, false))};
}

int ParseInt(const QString& option, const QString& text, const Range& range) {
  const QString t = text.trimmed();
  bool ok = false;
  const int v = t.toInt(&ok);
  // Text that reads as kIntNull is refused too. Being all digits and sign, it gets the
  // out-of-range message below, as "99999999999" does, while "1.5" is told it is not a whole
  // number.
  if (ok && v != kIntNull) return v;
  static const QRegularExpression kWhole(QStringLiteral("^[+-]?[0-9]+$"));
  if (kWhole.match(t).hasMatch())
    throw UsageError{QStringLiteral("%1: %2 is out of range; %3").arg(Dashed(option), t, RangeText(range, true))};
  throw UsageError{QStringLiteral("%1: \"%2\" is not a whole number").arg(Dashed(option), text)};
}
