#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "base/color.h"
#include "base/null.h"

// Kinds of a dynamic value; the numbers are part of the settings file.
enum class ValueKind : int32_t {
  Void = 0,
  Int = 1,
  Double = 2,
  String = 3,
  Error = 6,
  Int64 = 10,
  Bool = 11,
  Color = 39,
};

// A kind and a payload: what controls are read and set through, and what the
// settings file holds for each control.
class Value {
 public:
  Value() = default;  // void, which is Null
  static Value FromInt(int32_t v) { return Value(ValueKind::Int, v); }
  static Value FromDouble(double v) { return Value(ValueKind::Double, v); }
  static Value FromString(std::string v) { return Value(ValueKind::String, std::move(v)); }
  static Value FromInt64(int64_t v) { return Value(ValueKind::Int64, v); }
  static Value FromBool(bool v) { return Value(ValueKind::Bool, v); }
  static Value FromColor(Color v) { return Value(ValueKind::Color, v); }
  static Value MakeError() { return Value(ValueKind::Error, std::monostate{}); }

  ValueKind Kind() const { return kind_; }
  bool IsVoid() const { return kind_ == ValueKind::Void; }
  bool IsError() const { return kind_ == ValueKind::Error; }
  // Void, or the Null of a number or colour kind, or an empty string.
  bool IsNull() const;

  // Conversions as a control's setting operation makes them; a value that
  // does not convert gives the kind's Null.
  int32_t ToInt() const;
  double ToDouble() const;
  Color ToColor() const;

  // Raw payloads; only valid for the matching kind.
  int32_t Int() const { return std::get<int32_t>(data_); }
  double Double() const { return std::get<double>(data_); }
  const std::string& String() const { return std::get<std::string>(data_); }
  int64_t Int64() const { return std::get<int64_t>(data_); }
  bool Bool() const { return std::get<bool>(data_); }
  ::Color GetColor() const { return std::get<::Color>(data_); }

  friend bool operator==(const Value& a, const Value& b) = default;

 private:
  using Data = std::variant<std::monostate, int32_t, double, std::string, int64_t, bool, ::Color>;
  Value(ValueKind kind, Data data) : kind_(kind), data_(std::move(data)) {}

  ValueKind kind_ = ValueKind::Void;
  Data data_;
};
