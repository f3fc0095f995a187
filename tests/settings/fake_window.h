#pragma once

#include <array>
#include <string>
#include <vector>

#include "settings/settings_control.h"
#include "settings/settings_file.h"
#include "settings/window_placement.h"

// Stands in for one input of the main window: holds a value and converts
// what it is set to as the real control does.
class FakeControl : public SettingsControl {
 public:
  enum class Conversion { Int, Double, Color };

  FakeControl(const char* name, Conversion conversion, int datalessChildren, Value initial)
      : name_(name), conversion_(conversion), children_(datalessChildren), value_(std::move(initial)) {}

  Value GetData() const override { return value_; }
  void SetData(const Value& v) override;
  int DatalessChildCount() const override { return children_; }

  // Holds v unconverted, as a field holding text that is no number holds
  // "error".
  void Hold(const Value& v) { value_ = v; }
  const char* Name() const { return name_; }

 private:
  const char* name_;
  Conversion conversion_;
  int children_;
  Value value_;
};

// The thirteen inputs in the order the file holds them, at their defaults,
// and the placement of a window never shown.
class FakeWindow {
 public:
  enum Field {
    kArmLength,
    kBaseCircleRad,
    kPenWidth,
    kValP,
    kValQ,
    kLineColor,
    kFillColorM1,
    kFillColorM2,
    kFillColorB1,
    kFillColorB2,
    kOptGradient,
    kCurveType,
    kOptZoom,
    kFieldCount
  };

  FakeWindow();
  FakeWindow(const FakeWindow&) = delete;
  FakeWindow& operator=(const FakeWindow&) = delete;

  void SerializeSettings(SettingsStream& stream);
  SerializeSettingsFunction Serializer() {
    return [this](SettingsStream& stream) { SerializeSettings(stream); };
  }

  FakeControl& operator[](int field) { return controls_[std::size_t(field)]; }
  std::vector<Value> Values() const;
  // Every control and the placement set to something other than the defaults.
  void Alter();
  // The framed settings as StoreSettings writes them.
  std::string Stored();

  WindowPlacement placement;

 private:
  std::array<FakeControl, kFieldCount> controls_;
};

// Describes where two windows differ, empty when they hold the same.
std::string Difference(const std::vector<Value>& expected, const std::vector<Value>& actual);
std::string Describe(const Value& v);
