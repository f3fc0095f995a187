#pragma once

#include <QString>
#include <optional>

// A command line that cannot be used as it stands: its text is said on
// standard error and the program ends with exit code 2.
struct UsageError {
  QString text;
};

// `text` safe to print on a terminal: control characters (C0, DEL, C1)
// as \x1b and the bidirectional controls as \u202e, so that a name from
// a file can neither drive the terminal nor reorder the line it is in.
QString TerminalText(const QString& text);

// "-p" or "--width", as typed, for an option's name without dashes.
QString Dashed(const QString& option);

// What an input takes of a number, for the message about one it cannot.
struct Range {
  const char* name;  // the input's name in the window
  double low, high;
};

// "Value P takes whole numbers from 1 to 1000".
QString RangeText(const Range& range, bool whole);

// The one reader of the command line's numbers: a decimal number with a
// full stop whatever the locale, an optional sign and exponent ("-1.5e3").
// A magnitude too small for a double reads as 0, one too large as an
// infinity of its sign; other text is nothing.
std::optional<double> ReadNumber(const QString& text);

// The option's value as a number (ReadNumber), or UsageError
// "--size-mm: "15cm" is not a number".
double ParseNumber(const QString& option, const QString& text);
// The same, finite: a magnitude too large is out of `range`.
double ParseDouble(const QString& option, const QString& text, const Range& range);
// A whole number that fits an int and is not Null; one that does not fit
// is out of `range`.
int ParseInt(const QString& option, const QString& text, const Range& range);
