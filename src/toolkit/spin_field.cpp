#include "toolkit/spin_field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

SpinField::SpinField(QWidget* parent) : QAbstractSpinBox(parent) {
  setKeyboardTracking(true);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  connect(lineEdit(), &QLineEdit::textEdited, this, &SpinField::OnTextEdited);
  connect(this, &QAbstractSpinBox::editingFinished, this, &SpinField::OnEditingFinished);
  LeaveUndoKeysToTheWindow(this);
}

Value SpinField::GetData() const { return Parse(text()); }

void SpinField::SetData(const Value& v) {
  lineEdit()->setText(Format(v));
  typing_ = false;
  pendingWriteBack_.reset();
  UpdateAlignment();
}

void SpinField::WriteBack(const Value& v) {
  if (typing_ && hasFocus()) {
    pendingWriteBack_ = v;
    return;
  }
  lineEdit()->setText(Format(v));
  UpdateAlignment();
}

void SpinField::ShowAsRead() {
  const Value v = GetData();
  if (v.IsNull() || v.IsError()) return;
  if (Format(v) != text()) WriteBack(v);
}

void SpinField::OnTextEdited() {
  typing_ = true;
  // The build this keystroke starts decides afresh whether a correction waits.
  pendingWriteBack_.reset();
  emit UserChanged();
}

void SpinField::OnEditingFinished() {
  typing_ = false;
  if (pendingWriteBack_) {
    lineEdit()->setText(Format(*pendingWriteBack_));
    pendingWriteBack_.reset();
  }
  UpdateAlignment();
}

void SpinField::stepBy(int steps) {
  if (steps == 0 || isReadOnly()) return;
  const int direction = steps > 0 ? 1 : -1;
  Value v = GetData();
  if (v.IsNull() || v.IsError()) {
    // An empty field starts from an end of its range, quietly.
    SetData(direction > 0 ? Minimum() : Maximum());
    return;
  }
  for (int i = 0; i < std::abs(steps); ++i) {
    std::optional<Value> next = Step(v, direction);
    if (!next) break;
    v = *next;
  }
  if (v == GetData()) return;
  SetData(v);
  setFocus(Qt::OtherFocusReason);
  emit UserChanged();
}

namespace {

bool IsUndoOrRedo(const QKeyEvent* e) {
  const QKeyCombination key = e->keyCombination();
  return e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo) ||
         key == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
         key == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

class UndoKeysToTheWindow : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const bool shortcut = event->type() == QEvent::ShortcutOverride;
    if ((!shortcut && event->type() != QEvent::KeyPress) || !IsUndoOrRedo(static_cast<QKeyEvent*>(event)))
      return false;
    // Not claimed: the shortcuts of the window's Undo and Redo take them.
    // When none does (Undo greyed out, or no window's), the key press does
    // nothing: the text's own undo would change what the window's steps
    // hold behind their back.
    event->setAccepted(!shortcut);
    return true;
  }
};

}  // namespace

void LeaveUndoKeysToTheWindow(QWidget* field) { field->installEventFilter(new UndoKeysToTheWindow(field)); }

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const {
  if (isReadOnly()) return StepNone;
  return StepUpEnabled | StepDownEnabled;
}

// Every text is kept as typed: bad input is corrected when the plot is built.
QValidator::State SpinField::validate(QString&, int&) const { return QValidator::Acceptable; }

void SpinField::fixup(QString&) const {}

void SpinField::focusInEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusInEvent(event);
  UpdateAlignment();
}

void SpinField::focusOutEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusOutEvent(event);
  UpdateAlignment();
}

void SpinField::resizeEvent(QResizeEvent* event) {
  QAbstractSpinBox::resizeEvent(event);
  UpdateAlignment();
}

bool SpinField::TextFits() const {
  const QLineEdit* edit = lineEdit();
  // QLineEdit keeps 2 pixels free on either side of its text.
  return edit->fontMetrics().horizontalAdvance(edit->text()) <= edit->contentsRect().width() - 4;
}

void SpinField::AlignRightWhenIdle() {
  alignRight_ = true;
  UpdateAlignment();
}

void SpinField::UpdateAlignment() {
  if (alignRight_ || RightAlignedWhenIdle())
    setAlignment((!hasFocus() && TextFits() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  // A line scrolls to its cursor, which setText leaves at the end.
  if (!hasFocus()) lineEdit()->setCursorPosition(0);
}

namespace {

std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

}  // namespace

Value IntSpinField::Parse(const QString& text) const {
  std::string s = Trimmed(text);
  if (s.empty()) return Value::FromInt(kIntNull);
  const char* first = s.data();
  if (*first == '+') ++first;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < kMin || v > kMax)
    return Value::MakeError();
  return Value::FromInt(int32_t(v));
}

QString IntSpinField::Format(const Value& v) const {
  const int32_t i = v.ToInt();
  return i == kIntNull ? QString() : QString::number(i);
}

std::optional<Value> IntSpinField::Step(const Value& from, int direction) const {
  const int64_t next = int64_t(from.ToInt()) + int64_t(direction) * step_;
  if (next < kMin || next > kMax) return std::nullopt;
  return Value::FromInt(int32_t(next));
}

DoubleSpinField::DoubleSpinField(QWidget* parent) : SpinField(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

Value DoubleSpinField::Parse(const QString& text) const {
  std::string s = Trimmed(text);
  if (s.empty()) return Value::FromDouble(kDoubleNull);
  // Both decimal marks are read, whatever the locale.
  for (char& c : s)
    if (c == ',') c = '.';
  const char* first = s.data();
  if (*first == '+') ++first;
  double v = 0;
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v < kMin ||
      v > kMax)
    return Value::MakeError();
  return Value::FromDouble(v);
}

QString DoubleSpinField::FormatDouble(double v) {
  char buf[64];
  const double a = std::abs(v);
  const auto format = (a == 0 || (a >= 1e-5 && a < 1e15)) ? std::chars_format::fixed
                                                          : std::chars_format::general;
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, format);
  return QString::fromLatin1(buf, ec == std::errc() ? int(end - buf) : 0);
}

// A number the field could not hold (a loaded 1e308, say) leaves it empty.
QString DoubleSpinField::Format(const Value& v) const {
  const double d = v.ToDouble();
  return d == kDoubleNull || d < kMin || d > kMax ? QString() : FormatDouble(d);
}

// Moves to the next multiple of the step: 112.3 goes up to 115, 110 down to 105.
std::optional<Value> DoubleSpinField::Step(const Value& from, int direction) const {
  const double v = from.ToDouble();
  const double q = v / step_;
  const double next = direction > 0 ? (std::floor(q) + 1) * step_ : (std::ceil(q) - 1) * step_;
  if (!std::isfinite(next) || next < kMin || next > kMax) return std::nullopt;
  return Value::FromDouble(next);
}
