#include "app/design_messages.h"

#include <QCoreApplication>
#include <cstring>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Orbiloq", text); }

}  // namespace

QString DesignErrorText(const QString& path, const DesignReadError& error) {
  QString reason;
  switch (error.code) {
    case DesignReadError::kNone:
      return {};
    case DesignReadError::kUnreadable:
      reason = Tr("It could not be read: %1.").arg(QString::fromLocal8Bit(std::strerror(error.sysError)));
      break;
    case DesignReadError::kNotRegularFile:
      reason = Tr("It is not a regular file (a pipe or a device, say).");
      break;
    case DesignReadError::kTooLarge:
      reason = Tr("It is larger than %1 MiB.").arg(kMaxDesignFileBytes >> 20);
      break;
    case DesignReadError::kNotJson:
      reason = Tr("It is no JSON document: %1").arg(QString::fromStdString(error.where));
      break;
    case DesignReadError::kWrongFormat:
      reason = Tr("It is no Orbiloq design: its \"format\" is not \"%1\".")
                   .arg(QString::fromLatin1(kDesignFormat.data(), int(kDesignFormat.size())));
      break;
    case DesignReadError::kNewerVersion:
      reason = Tr("It is of version %1, written by a newer Orbiloq; this one reads version %2.")
                   .arg(QString::fromStdString(error.where))
                   .arg(kDesignVersion);
      break;
    case DesignReadError::kWrongType:
      reason = Tr("\"%1\" must be %2.")
                   .arg(QString::fromStdString(error.where), QString::fromStdString(error.expected));
      break;
    case DesignReadError::kTooManyLayers:
      reason = Tr("It has %1 layers, more than the %2 a design may have.")
                   .arg(QString::fromStdString(error.where))
                   .arg(Design::kMaxLayers);
      break;
    case DesignReadError::kForeignSvg:
      reason = Tr("It carries no Orbiloq design: only the pictures Orbiloq saves do.");
      break;
  }
  return Tr("The design file \"%1\" was not read.").arg(path) + QLatin1Char('\n') + reason;
}

QString DesignCorrectionsText(const QString& path, const std::vector<std::string>& corrections) {
  QString text = Tr("The design file \"%1\" held values out of range; they were corrected:").arg(path);
  for (const std::string& line : corrections) text += QLatin1Char('\n') + QString::fromStdString(line);
  return text;
}
