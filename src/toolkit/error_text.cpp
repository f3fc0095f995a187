#include "toolkit/error_text.h"

#include <QCoreApplication>
#include <cstring>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Orbiloq", text); }

const char* const kSmallerAdvice =
    QT_TRANSLATE_NOOP("Orbiloq", "Turn on \"Zoom to Fit\" or use smaller radii.");

}  // namespace

QString ErrorReason(const Error& error) {
  switch (error.Code()) {
    case ErrorCode::kNone: return QString();
    case ErrorCode::kSystem: return QString::fromLocal8Bit(std::strerror(error.SystemError()));
    case ErrorCode::kNotRegularFile:
      return Tr("\"%1\" is not a regular file (a device or a pipe, say); only a regular file is "
                "replaced.")
          .arg(QString::fromStdString(error.Detail()));
    case ErrorCode::kOutOfMemory:
      return Tr("There is not enough memory for the %1.").arg(Tr(error.Subject()));
    case ErrorCode::kNotFinite: return Tr("The curve has coordinates that are not finite numbers.");
    case ErrorCode::kUnknownFormat:
      return Tr("File format \"%1\" not found").arg(QString::fromStdString(error.Detail()));
    case ErrorCode::kSvgTooLarge:
      return Tr("The picture is too large for an SVG file.") + QLatin1Char('\n') + Tr(kSmallerAdvice);
    case ErrorCode::kImageTooLarge:
      return Tr("The image would be %1 × %1 pixels, more than the largest that can be saved, "
                "%2 × %2.")
                 .arg(error.Number())
                 .arg(error.Limit()) +
             QLatin1Char('\n') + Tr(kSmallerAdvice);
    case ErrorCode::kImageMemory:
      return Tr("There is not enough memory for an image of %1 × %1 pixels.").arg(error.Number()) +
             QLatin1Char('\n') + Tr(kSmallerAdvice);
    case ErrorCode::kEncoder: return QString::fromStdString(error.Detail());
    case ErrorCode::kPrintImageMemory:
      return Tr("There is not enough memory for the plot image of %1 × %1 pixels.").arg(error.Number());
    case ErrorCode::kPrinterFailed:
      return error.Detail().empty()
                 ? Tr("The printer could not be written to.")
                 : Tr("\"%1\" could not be written.").arg(QString::fromStdString(error.Detail()));
    case ErrorCode::kSettingsUnreadable:
      return Tr("\"%1\" cannot be read as a file.").arg(QString::fromStdString(error.Detail()));
    case ErrorCode::kSettingsDamaged:
      return Tr("The settings file is damaged (%1).").arg(QString::fromStdString(error.Detail()));
  }
  return QString();
}

QString NotSavedText() { return Tr("Plot has not been saved"); }

QString SaveFailureText(const Error& error) {
  if (error.Code() == ErrorCode::kUnknownFormat) return ErrorReason(error);
  return NotSavedText() + QLatin1Char('\n') + ErrorReason(error);
}

QString PrintFailureText(const Error& error) {
  return Tr("Plot has not been printed") + QLatin1Char('\n') + ErrorReason(error);
}
