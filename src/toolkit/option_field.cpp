#include "toolkit/option_field.h"

OptionField::OptionField(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  // clicked is the user's alone; setChecked from code stays quiet.
  connect(this, &QCheckBox::clicked, this, &OptionField::UserChanged);
}

void OptionField::SetData(const Value& v) {
  const int32_t i = v.ToInt();
  setChecked(i != kIntNull && i != 0);
}
