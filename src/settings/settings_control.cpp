/*
 * Passes a control's value through the stream in either direction, then one value per dataless
 * child, so writing and reading stay aligned.
 */
#include "settings/settings_control.h"

#include "settings/settings_stream.h"
#include "settings/value_codec.h"

void SerializeControl(SettingsControl& control, SettingsStream& stream) {
  Value value;
  if (stream.IsWriting()) value = control.GetData();
  SerializeValue(stream, value);
  if (stream.IsReading() && !stream.IsError()) control.SetData(value);
  for (int i = 0; i < control.DatalessChildCount(); ++i) {
    Value child;
    SerializeValue(stream, child);
  }
}
