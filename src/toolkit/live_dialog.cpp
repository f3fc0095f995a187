#include "toolkit/live_dialog.h"

#include <QKeyEvent>
#include <QPushButton>

void LiveDialog::setVisible(bool visible) {
  // Shown, a dialog makes the first auto-default button its default; here
  // Enter is handled below, for the focused button alone.
  if (visible)
    for (QPushButton* b : findChildren<QPushButton*>()) {
      b->setAutoDefault(false);
      b->setDefault(false);
    }
  QDialog::setVisible(visible);
}

void LiveDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QDialog::keyPressEvent(event);
    return;
  }
  // A field has taken its text already and let the key through.
  if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) button->click();
  event->accept();
}
