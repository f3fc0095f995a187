#pragma once

#include "settings/value.h"

class SettingsStream;

// A control whose data the settings file keeps.
class SettingsControl {
 public:
  virtual ~SettingsControl() = default;
  virtual Value GetData() const = 0;         // what is written
  virtual void SetData(const Value& v) = 0;  // sets without change notification; converts any kind or leaves Null, never throws
  virtual int DatalessChildCount() const { return 0; }  // a numeric field's two spin buttons
};

// One control entry: the tagged value of the control's data, then one void
// value for each dataless child. Reading sets the control as soon as its
// value is read; what is read for the children is discarded.
void SerializeControl(SettingsControl& control, SettingsStream& stream);
