#pragma once

#include <QButtonGroup>
#include <QStringList>
#include <QWidget>

#include "settings/settings_control.h"

// One-of-several radio choice; its value is the chosen case's position, or
// the int Null when none is chosen.
class SwitchField : public QWidget, public SettingsControl {
  Q_OBJECT

 public:
  // Cases are split at line breaks.
  explicit SwitchField(const QString& cases, QWidget* parent = nullptr);

  int32_t Index() const;
  Value GetData() const override { return Value::FromInt(Index()); }
  void SetData(const Value& v) override;
  QAbstractButton* Case(int i) const { return group_.button(i); }

 signals:
  void UserChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Tab enters the group on its checked case (the first while none is);
  // the arrow keys move between the cases.
  void UpdateTabStop();

  QButtonGroup group_;
};
