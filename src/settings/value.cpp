/*
 * Converts a Value of one kind to the number or colour a control asks for, choosing by the stored
 * kind and reading the payload only through the matching accessor. What has no conversion gives
 * the target's Null instead of an error; text is not parsed.
 */
#include "settings/value.h"

#include <cmath>
#include <limits>

namespace {

// Whole numbers in the int range convert; anything else is Null.
int32_t DoubleToInt(double v) {
  // Must precede the cast, which is undefined for NaN, infinities and numbers outside the int
  // range.
  if (v == kDoubleNull || !std::isfinite(v)) return kIntNull;
  const double t = std::trunc(v);
  // Tested after truncation: 2.9 gives 2, and 2147483647.5 still fits as 2147483647, while
  // -2147483648 gives the Null.
  if (t < -2147483647.0 || t > 2147483647.0) return kIntNull;
  return int32_t(t);
}

}  // namespace

bool Value::IsNull() const {
  switch (kind_) {
    case ValueKind::Void: return true;
    case ValueKind::Int: return Int() == kIntNull;
    case ValueKind::Double: return Double() == kDoubleNull;
    case ValueKind::String: return String().empty();
    case ValueKind::Int64: return Int64() == kInt64Null;
    case ValueKind::Color: return GetColor().IsNull();
    default: return false;
  }
}

int32_t Value::ToInt() const {
  switch (kind_) {
    case ValueKind::Int: return Int();
    case ValueKind::Double: return DoubleToInt(Double());
    case ValueKind::Int64:
      return Int64() < -2147483647 || Int64() > 2147483647 ? kIntNull : int32_t(Int64());
    case ValueKind::Bool: return Bool() ? 1 : 0;
    default: return kIntNull;
  }
}

double Value::ToDouble() const {
  switch (kind_) {
    case ValueKind::Int: return Int() == kIntNull ? kDoubleNull : double(Int());
    case ValueKind::Double: return std::isfinite(Double()) ? Double() : kDoubleNull;
    case ValueKind::Int64: return Int64() == kInt64Null ? kDoubleNull : double(Int64());
    case ValueKind::Bool: return Bool() ? 1.0 : 0.0;
    default: return kDoubleNull;
  }
}

Color Value::ToColor() const {
  if (kind_ == ValueKind::Color) return GetColor();
  return Color::Null();
}
