#pragma once

#include <QCheckBox>

#include "settings/settings_control.h"

// A check box whose value is the int 0 or 1.
class OptionField : public QCheckBox, public SettingsControl {
  Q_OBJECT

 public:
  explicit OptionField(const QString& text, QWidget* parent = nullptr);

  Value GetData() const override { return Value::FromInt(isChecked() ? 1 : 0); }
  void SetData(const Value& v) override;

 signals:
  void UserChanged();
};
