/*
 * Builds one message from a heading that names the file and the corrections in their given order,
 * each on its own line.
 */
#include "app/design_messages.h"

#include <QCoreApplication>

QString DesignCorrectionsText(const QString& path, const std::vector<std::string>& corrections) {
  QString text = QCoreApplication::translate(
                     "Orbiloq", "The design file \"%1\" held values out of range; they were corrected:")
                     .arg(path);
  for (const std::string& line : corrections) text += QLatin1Char('\n') + QString::fromStdString(line);
  return text;
}
