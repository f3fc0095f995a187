#pragma once

#include <QAbstractSpinBox>
#include <optional>

#include "settings/settings_control.h"
#include "settings/value.h"

// The undo and redo keys (Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y) typed into `field`
// go on to the window's Undo and Redo, or do nothing; never the text's own.
void LeaveUndoKeysToTheWindow(QWidget* field);

// A numeric edit field with two spin buttons. Its text may be empty (the
// value is the kind's Null) or hold something that is no number or lies out
// of range (an "error" value); nothing the user types is refused. The undo
// and redo keys are not the field's: they go on to the window's Undo and
// Redo, which take back what was typed with the rest of the design.
class SpinField : public QAbstractSpinBox, public SettingsControl {
  Q_OBJECT

 public:
  explicit SpinField(QWidget* parent = nullptr);

  Value GetData() const override;
  // Shows the value; raises no change notification.
  void SetData(const Value& v) override;
  int DatalessChildCount() const override { return 2; }

  // Shows a value the program corrected. While the user is typing into the
  // field the correction waits for the end of the edit, so that typing 145
  // does not end as 1045.
  void WriteBack(const Value& v);
  // After a rebuild used the field's number: a text that is not the
  // number's own form ("1,500", "+5", "1e3") shows the number as it was
  // read ("1.5", "5", "1000"), once the user has finished typing.
  void ShowAsRead();

  void stepBy(int steps) override;

  // Shows its number at the right while it has no focus and fits, as a
  // real number field does, so that a column of fields lines up.
  void AlignRightWhenIdle();

 signals:
  // Raised by the user only: a keystroke that changed the text, or a step.
  void UserChanged();

 protected:
  StepEnabled stepEnabled() const override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // The number in the text; nothing when it is empty, error when it is no
  // number or out of range.
  virtual Value Parse(const QString& text) const = 0;
  virtual QString Format(const Value& v) const = 0;
  // One step up (+1) or down (-1) from a number; nothing when it would pass
  // the range.
  virtual std::optional<Value> Step(const Value& from, int direction) const = 0;
  virtual Value Minimum() const = 0;
  virtual Value Maximum() const = 0;
  virtual bool RightAlignedWhenIdle() const { return false; }

 private:
  void OnTextEdited();
  void OnEditingFinished();
  // Puts the text where it can be read: a field without focus shows its
  // number from the start, right-aligned only when it fits.
  void UpdateAlignment();
  bool TextFits() const;

  bool typing_ = false;
  bool alignRight_ = false;
  std::optional<Value> pendingWriteBack_;
};

class IntSpinField : public SpinField {
  Q_OBJECT

 public:
  static constexpr int32_t kMin = -2147483647;
  static constexpr int32_t kMax = 2147483647;

  explicit IntSpinField(QWidget* parent = nullptr) : SpinField(parent) {}
  void SetStep(int32_t step) { step_ = step; }

 protected:
  Value Parse(const QString& text) const override;
  QString Format(const Value& v) const override;
  std::optional<Value> Step(const Value& from, int direction) const override;
  Value Minimum() const override { return Value::FromInt(kMin); }
  Value Maximum() const override { return Value::FromInt(kMax); }

 private:
  int32_t step_ = 1;
};

class DoubleSpinField : public SpinField {
  Q_OBJECT

 public:
  static constexpr double kMin = -1.0e307;
  static constexpr double kMax = 1.0e307;

  explicit DoubleSpinField(QWidget* parent = nullptr);
  void SetStep(double step) { step_ = step; }

  // Shortest text that reads back as the same double, without an exponent
  // for everyday magnitudes.
  static QString FormatDouble(double v);

 protected:
  Value Parse(const QString& text) const override;
  QString Format(const Value& v) const override;
  std::optional<Value> Step(const Value& from, int direction) const override;
  Value Minimum() const override { return Value::FromDouble(kMin); }
  Value Maximum() const override { return Value::FromDouble(kMax); }
  bool RightAlignedWhenIdle() const override { return true; }

 private:
  double step_ = 0.1;
};
