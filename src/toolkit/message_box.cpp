#include "toolkit/message_box.h"

#include <QApplication>
#include <QMessageBox>

void Exclamation(QWidget* parent, const QString& text) {
  QApplication::beep();
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text,
                  QMessageBox::Ok, parent);
  // The text names files: never taken for markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
