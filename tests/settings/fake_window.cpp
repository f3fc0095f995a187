/*
 * Holds a row of named inputs and a window placement, and passes them through a SettingsStream in
 * a fixed order, so settings can be stored and loaded without a real window. Loading and storing
 * run the same SerializeSettings, handed over as a callback by Serializer(). Tests take Values()
 * before and after and let Difference put into words what changed.
 */
#include "fake_window.h"

#include <cstdio>

#include "settings/settings_stream.h"

namespace {

using Conversion = FakeControl::Conversion;

}  // namespace

// Whatever kind v has, the control ends up with a value of its own kind. Hold() goes round this
// conversion.
void FakeControl::SetData(const Value& v) {
  switch (conversion_) {
    case Conversion::Int: value_ = Value::FromInt(v.ToInt()); break;
    case Conversion::Double: value_ = Value::FromDouble(v.ToDouble()); break;
    case Conversion::Color: value_ = Value::FromColor(v.ToColor()); break;
  }
}

// The rows must stand in the order of the enum Field, which indexes them, and that order is also
// the order in the file. The number is the count of children without data: with 2, an entry is
// followed by two more bytes, so an int takes 7 bytes instead of 5.
FakeWindow::FakeWindow()
    : controls_{{
          {"edArmLength", Conversion::Double, 2, Value::FromDouble(112)},
          {"edBaseCircleRad", Conversion::Double, 2, Value::FromDouble(145)},
          {"edPenWidth", Conversion::Int, 2, Value::FromInt(5)},
          {"edValP", Conversion::Int, 2, Value::FromInt(5)},
          {"edValQ", Conversion::Int, 2, Value::FromInt(12)},
          {"LineColor", Conversion::Color, 0, Value::FromColor(Color(0, 0, 128))},
          {"FillColorM1", Conversion::Color, 0, Value::FromColor(Color(0, 255, 0))},
          {"FillColorM2", Conversion::Color, 0, Value::FromColor(Color(255, 255, 0))},
          {"FillColorB1", Conversion::Color, 0, Value::FromColor(Color(0, 0, 128))},
          {"FillColorB2", Conversion::Color, 0, Value::FromColor(Color(0, 255, 255))},
          {"optGradient", Conversion::Int, 0, Value::FromInt(1)},
          {"CurveType", Conversion::Int, 0, Value::FromInt(2)},
          {"optZoom", Conversion::Int, 0, Value::FromInt(0)},
      }} {}

// The placement comes after the controls; moving it would change the file's layout.
void FakeWindow::SerializeSettings(SettingsStream& stream) {
  for (FakeControl& control : controls_) SerializeControl(control, stream);
  SerializePlacementRecord(stream, placement);
}

std::vector<Value> FakeWindow::Values() const {
  std::vector<Value> values;
  for (const FakeControl& control : controls_) values.push_back(control.GetData());
  return values;
}

// Each value differs from the constructor's, so a field that a load skips shows up. The extremes
// are here too: Nulls, negative numbers and the largest int. The kinds stay the same, so the
// stored entries keep their lengths and offsets.
void FakeWindow::Alter() {
  controls_[kArmLength].SetData(Value::FromDouble(-3.25));
  controls_[kBaseCircleRad].SetData(Value::FromDouble(kDoubleNull));
  controls_[kPenWidth].SetData(Value::FromInt(kIntNull));
  controls_[kValP].SetData(Value::FromInt(-7));
  controls_[kValQ].SetData(Value::FromInt(2147483647));
  controls_[kLineColor].SetData(Value::FromColor(Color::Null()));
  controls_[kFillColorM1].SetData(Value::FromColor(Color(1, 2, 3)));
  controls_[kFillColorM2].SetData(Value::FromColor(Color(250, 128, 7)));
  controls_[kFillColorB1].SetData(Value::FromColor(Color(0, 0, 0)));
  controls_[kFillColorB2].SetData(Value::FromColor(Color(255, 255, 255)));
  controls_[kOptGradient].SetData(Value::FromInt(0));
  controls_[kCurveType].SetData(Value::FromInt(3));
  controls_[kOptZoom].SetData(Value::FromInt(1));
  placement = WindowPlacement{1, {-1200, 40, -400, 640}, {0, 0, 1920, 1040}, WindowPlacement::kMaximized};
}

std::string FakeWindow::Stored() {
  SettingsStream stream;
  StoreSettings(stream, Serializer());
  return stream.Bytes();
}

std::string Describe(const Value& v) {
  char text[96];
  switch (v.Kind()) {
    case ValueKind::Void: return "void";
    case ValueKind::Error: return "error";
    case ValueKind::Int: std::snprintf(text, sizeof text, "int %d", v.Int()); break;
    // 17 significant digits tell any two different doubles apart.
    case ValueKind::Double: std::snprintf(text, sizeof text, "double %.17g", v.Double()); break;
    case ValueKind::String: return "String \"" + v.String() + "\"";
    case ValueKind::Int64: std::snprintf(text, sizeof text, "int64 %lld", (long long)v.Int64()); break;
    case ValueKind::Bool: return v.Bool() ? "bool true" : "bool false";
    case ValueKind::Color: std::snprintf(text, sizeof text, "Color %08X", v.GetColor().word); break;
  }
  return text;
}

// Compares pairwise up to the shorter list, so lists of unequal length are still safe to index;
// the numbers reported are those of FakeWindow::Field.
std::string Difference(const std::vector<Value>& expected, const std::vector<Value>& actual) {
  std::string out;
  for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    if (!(expected[i] == actual[i]))
      out += "field " + std::to_string(i) + ": expected " + Describe(expected[i]) + ", got " + Describe(actual[i]) + "; ";
  }
  if (expected.size() != actual.size()) out += "field counts differ; ";
  return out;
}
