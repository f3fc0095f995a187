/*
 * Carries the main window's settings between a record and a stream, one routine serving both
 * directions. Each input passes through SerializeValue, and on reading HeldValue then turns the
 * stored value into one its control can hold, so a wrong kind or an out-of-range number ends as a
 * Null or 0. The placement record comes last. The order of the Input enum is the byte order of the
 * file, so moving an entry changes the format.
 */
#include "settings/settings_record.h"

#include "plot/curve_family.h"
#include "settings/value_codec.h"

namespace {

// The largest magnitude a number field shows; beyond it the field is empty.
constexpr double kFieldMax = 1.0e307;

// Works by enum order: the number fields must stay ahead of kLineColor.
bool IsNumberField(SettingsRecord::Input input) { return input <= SettingsRecord::kValueQ; }

}  // namespace

Value HeldValue(SettingsRecord::Input input, const Value& v) {
  switch (input) {
    case SettingsRecord::kDrawRadius:
    case SettingsRecord::kBaseRadius: {
      const double d = v.ToDouble();
      return Value::FromDouble(d < -kFieldMax || d > kFieldMax ? kDoubleNull : d);
    }
    case SettingsRecord::kPenWidth:
    case SettingsRecord::kValueP:
    case SettingsRecord::kValueQ: return Value::FromInt(v.ToInt());
    case SettingsRecord::kLineColor:
    case SettingsRecord::kFillMain1:
    case SettingsRecord::kFillMain2:
    case SettingsRecord::kFillBack1:
    case SettingsRecord::kFillBack2: return Value::FromColor(v.ToColor());
    case SettingsRecord::kGradient:
    case SettingsRecord::kZoomToFit: {
      const int32_t i = v.ToInt();
      return Value::FromInt(i != kIntNull && i != 0 ? 1 : 0);
    }
    case SettingsRecord::kFamily: {
      const int32_t i = v.ToInt();
      return Value::FromInt(i >= 0 && i < kFamilyCount ? i : kIntNull);
    }
    case SettingsRecord::kInputCount: break;
  }
  return v;
}

void SerializeSettingsRecord(SettingsStream& stream, SettingsRecord& record) {
  for (int i = 0; i < SettingsRecord::kInputCount; ++i) {
    const auto input = SettingsRecord::Input(i);
    Value value = record.inputs[i];
    SerializeValue(stream, value);
    // A failed read leaves this input as it was, while inputs read before the failure have already
    // been replaced.
    if (stream.IsReading() && !stream.IsError()) record.inputs[i] = HeldValue(input, value);
    if (!IsNumberField(input)) continue;
    for (int button = 0; button < 2; ++button) {
      Value child;
      SerializeValue(stream, child);
    }
  }
  SerializePlacementRecord(stream, record.placement);
}
