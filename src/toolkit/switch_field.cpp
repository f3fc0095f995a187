#include "toolkit/switch_field.h"

#include <QRadioButton>

SwitchField::SwitchField(const QString& cases, QWidget* parent) : QWidget(parent) {
  const QStringList names = cases.split('\n');
  for (int i = 0; i < names.size(); ++i) group_.addButton(new QRadioButton(names[i], this), i);
  // idClicked comes from the mouse and the arrow keys, never from code.
  connect(&group_, &QButtonGroup::idClicked, this, &SwitchField::UserChanged);
  connect(&group_, &QButtonGroup::idToggled, this, [this](int, bool) { UpdateTabStop(); });
  UpdateTabStop();
}

void SwitchField::UpdateTabStop() {
  const int checked = group_.checkedId();
  for (QAbstractButton* b : group_.buttons()) {
    const bool stop = checked >= 0 ? group_.id(b) == checked : group_.id(b) == 0;
    b->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

int32_t SwitchField::Index() const {
  const int id = group_.checkedId();
  return id < 0 ? kIntNull : id;
}

void SwitchField::SetData(const Value& v) {
  const int32_t i = v.ToInt();
  if (QAbstractButton* b = i >= 0 ? group_.button(i) : nullptr) {
    b->setChecked(true);
    return;
  }
  // An exclusive group keeps one button checked; lift that to clear it.
  group_.setExclusive(false);
  for (QAbstractButton* b : group_.buttons()) b->setChecked(false);
  group_.setExclusive(true);
  UpdateTabStop();
}

void SwitchField::resizeEvent(QResizeEvent*) {
  // The cases share the height evenly, one under the other.
  const QList<QAbstractButton*> buttons = group_.buttons();
  const int n = int(buttons.size());
  for (int i = 0; i < n; ++i) {
    const int top = height() * i / n;
    group_.button(i)->setGeometry(0, top, width(), height() * (i + 1) / n - top);
  }
}
