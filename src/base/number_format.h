#pragma once

#include <string>

// A coordinate as text: 15 significant digits rounded half away from zero,
// trailing zeros dropped; fixed form when 1e-15 < |v| < 1e15, else
// exponent form ("1.5e-16", "1e15"). Zero of either sign is "0". The
// decimal separator is always a full stop: nothing here reads the locale.
std::string FormatDouble(double v);

// Appends FormatDouble(v) to `out` without a temporary string.
void AppendDouble(std::string& out, double v);
