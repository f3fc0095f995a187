#include "toolkit/error_text.h"

#include <QCoreApplication>
#include <cmath>
#include <cstring>

#include "export/design_document.h"
#include "export/plotter_drawing.h"
#include "export/webp_animation.h"
#include "plot/design.h"

// Every text is a literal marked with QT_TRANSLATE_NOOP, so that lupdate
// finds it in the context "Orbiloq"; Tr translates it where it is shown.

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Orbiloq", text); }
QString Detail(const Error& error) { return QString::fromStdString(error.Detail()); }

// kZoomToFit leaves the switch for the last return, which also gives the function a result for a
// value outside the enum.
QString SmallerAdvice(FitAdvice advice) {
  switch (advice) {
    case FitAdvice::kAddFit: return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Add --fit N or use smaller radii."));
    case FitAdvice::kSmallerFit: return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Use a smaller --fit or smaller radii."));
    case FitAdvice::kZoomToFit: break;
  }
  return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Turn on \"Zoom to Fit\" or use smaller radii."));
}

// Memory for an animation grows with the frames as well as the side, so this advice names both
// ways out.
QString FewerFramesAdvice(FitAdvice advice) {
  switch (advice) {
    case FitAdvice::kAddFit:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Use fewer --frames, add --fit N or use smaller radii."));
    case FitAdvice::kSmallerFit:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Use fewer --frames, a smaller --fit or smaller radii."));
    case FitAdvice::kZoomToFit: break;
  }
  return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Use fewer frames, turn on \"Zoom to Fit\" or use smaller radii."));
}

}  // namespace

namespace {

QString AnimationMemoryReason(const Error& error, FitAdvice advice) {
  constexpr double kMiB = 1024.0 * 1024.0;
  const double bytes = double(AnimationBytes(int(error.Limit()), int(error.Number())));
  return Tr(QT_TRANSLATE_NOOP("Orbiloq", "%1 frames of %2 × %2 pixels would take %3 MiB of memory, "
                                         "more than the %4 MiB allowed."))
             .arg(error.Number())
             .arg(error.Limit())
             .arg(std::ceil(bytes / kMiB), 0, 'f', 0)
             .arg(double(kMaxAnimationBytes) / kMiB, 0, 'f', 0) +
         QLatin1Char('\n') +
         FewerFramesAdvice(advice);
}

// The refusals of a file a machine draws: each with its hint, in the
// command line's terms or the window's.
QString MachineReason(const Error& error, FitAdvice advice) {
  switch (error.Code()) {
    case ErrorCode::kHatchTooLarge: {
      // Counted before the hatch, or the lines found as it was made.
      const QString reason =
          (error.Limit() == kMaxHatchLines
               ? Tr(QT_TRANSLATE_NOOP("Orbiloq", "The hatch would make %1 lines, more than the %2 that can be "
                                                 "drawn."))
               : Tr(QT_TRANSLATE_NOOP("Orbiloq", "The hatch lines would cross the curves %1 times, more than the "
                                                 "%2 that can be hatched.")))
              .arg(error.Number())
              .arg(error.Limit());
      const QString hint =
          advice == FitAdvice::kZoomToFit
              ? Tr(QT_TRANSLATE_NOOP("Orbiloq", "Hatch the fills with lines %1 mm or more apart, or make the plot "
                                                "%2 mm wide or less."))
              : Tr(QT_TRANSLATE_NOOP("Orbiloq", "Use --hatch-mm %1 or more, or --size-mm %2 or less."));
      return reason + QLatin1Char('\n') + hint.arg(Detail(error), QString::fromStdString(error.Expected()));
    }
    case ErrorCode::kPlotTooSmall: {
      const QString reason =
          Tr(QT_TRANSLATE_NOOP("Orbiloq", "At this size the whole plot would be a single point in the %1 file, "
                                          "which writes steps of %2 mm."))
              .arg(Detail(error))
              .arg(double(error.Number()) / 1e6, 0, 'g', 6);
      const QString hint =
          advice == FitAdvice::kZoomToFit
              ? Tr(QT_TRANSLATE_NOOP("Orbiloq", "Make the plot %1 mm wide or more."))
              : Tr(QT_TRANSLATE_NOOP("Orbiloq", "Use --size-mm %1 or more."));
      return reason + QLatin1Char('\n') + hint.arg(QString::fromStdString(error.Expected()));
    }
    case ErrorCode::kMachinePoints: {
      const QString reason =
          Tr(QT_TRANSLATE_NOOP("Orbiloq", "With %1 passes the file would hold %2 points, more than the %3 it may "
                                          "have."))
              .arg(Detail(error))
              .arg(error.Number())
              .arg(error.Limit());
      const QString hint = advice == FitAdvice::kZoomToFit
                               ? Tr(QT_TRANSLATE_NOOP("Orbiloq", "Draw %1 passes or fewer."))
                               : Tr(QT_TRANSLATE_NOOP("Orbiloq", "Use --passes %1 or fewer."));
      return reason + QLatin1Char('\n') + hint.arg(QString::fromStdString(error.Expected()));
    }
    default: break;
  }
  return QString();
}

// Why a design file was not read.
QString DesignReason(const Error& error) {
  switch (error.Code()) {
    case ErrorCode::kDesignNotJson:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "It is no JSON document: %1")).arg(Detail(error));
    case ErrorCode::kDesignWrongFormat:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "It is no Orbiloq design: its \"format\" is not \"%1\"."))
          .arg(QString::fromLatin1(kDesignFormat.data(), qsizetype(kDesignFormat.size())));
    case ErrorCode::kDesignNewerVersion:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq",
                                  "It is of version %1, written by a newer Orbiloq; this one reads version %2."))
          .arg(Detail(error))
          .arg(kDesignVersion);
    case ErrorCode::kDesignWrongType:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "\"%1\" must be %2."))
          .arg(Detail(error), QString::fromStdString(error.Expected()));
    case ErrorCode::kDesignTooManyLayers:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "It has %1 layers, more than the %2 a design may have."))
          .arg(error.Number())
          .arg(error.Limit());
    case ErrorCode::kDesignForeignSvg:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "It carries no Orbiloq design: only the pictures Orbiloq saves do."));
    case ErrorCode::kDesignBlend:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Its %1.")).arg(Detail(error));
    default: break;
  }
  return QString();
}

}  // namespace

QString ErrorReason(const Error& error, FitAdvice advice) {
  switch (error.Code()) {
    case ErrorCode::kNone: return QString();
    case ErrorCode::kSystem: return QString::fromLocal8Bit(std::strerror(error.SystemError()));
    case ErrorCode::kNotRegularFile:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq",
                                  "\"%1\" is not a regular file (a device or a pipe, say); only a "
                                  "regular file is replaced."))
          .arg(Detail(error));
    case ErrorCode::kOutOfMemory:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "There is not enough memory for the %1."))
          .arg(Tr(error.Subject()));
    case ErrorCode::kNotFinite:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "The curve has coordinates that are not finite numbers."));
    case ErrorCode::kUnknownFormat:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "File format \"%1\" not found")).arg(Detail(error));
    case ErrorCode::kSvgTooLarge:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "The picture is too large for an SVG file.")) +
             QLatin1Char('\n') + SmallerAdvice(advice);
    case ErrorCode::kImageTooLarge:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq",
                                  "The image would be %1 × %1 pixels, more than the largest that "
                                  "can be saved, %2 × %2."))
                 .arg(error.Number())
                 .arg(error.Limit()) +
             QLatin1Char('\n') + SmallerAdvice(advice);
    case ErrorCode::kImageMemory:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq",
                                  "There is not enough memory for an image of %1 × %1 pixels."))
                 .arg(error.Number()) +
             QLatin1Char('\n') + SmallerAdvice(advice);
    case ErrorCode::kEncoder: return Detail(error);
    case ErrorCode::kPrintImageMemory:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq",
                                  "There is not enough memory for the plot image of %1 × %1 pixels."))
          .arg(error.Number());
    case ErrorCode::kPlotterOptions:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "A size, pen, tolerance or feed is out of range, or a pen "
                                             "command is not one line of printable text."));
    case ErrorCode::kNoPlotSize:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "The plot is too large to be scaled to millimetres.")) +
             QLatin1Char('\n') + SmallerAdvice(advice);
    case ErrorCode::kNothingToDraw:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Every layer is hidden: there is nothing to draw."));
    case ErrorCode::kPrinterFailed:
      return error.Detail().empty()
                 ? Tr(QT_TRANSLATE_NOOP("Orbiloq", "The printer could not be written to."))
                 : Tr(QT_TRANSLATE_NOOP("Orbiloq", "\"%1\" could not be written.")).arg(Detail(error));
    case ErrorCode::kSettingsUnreadable:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "\"%1\" cannot be read as a file.")).arg(Detail(error));
    case ErrorCode::kSettingsDamaged:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "The settings file is damaged (%1).")).arg(Detail(error));
    case ErrorCode::kAnimationTooLarge:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "The animation would be %1 × %1 pixels, more than a WebP file "
                                             "can hold, %2 × %2."))
                 .arg(error.Number())
                 .arg(error.Limit()) +
             QLatin1Char('\n') + SmallerAdvice(advice);
    case ErrorCode::kAnimationMemory: return AnimationMemoryReason(error, advice);
    case ErrorCode::kHatchTooLarge:
    case ErrorCode::kPlotTooSmall:
    case ErrorCode::kMachinePoints: return MachineReason(error, advice);
    case ErrorCode::kDstTooLarge:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "The embroidery would be %1 mm wide, more than a DST file can hold; "
                                             "the widest it takes is %2 mm."))
                 .arg(error.Number())
                 .arg(error.Limit()) +
             QLatin1Char('\n') +
             (advice == FitAdvice::kZoomToFit ? Tr(QT_TRANSLATE_NOOP("Orbiloq", "Make the design %1 mm wide or less."))
                                              : Tr(QT_TRANSLATE_NOOP("Orbiloq", "Use --size-mm %1 or less.")))
                 .arg(error.Limit());
    case ErrorCode::kDstTooManyStitches:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "The embroidery would take %1 stitches, more than the %2 a DST file "
                                             "can count."))
                 .arg(error.Number())
                 .arg(error.Limit()) +
             QLatin1Char('\n') +
             (advice == FitAdvice::kZoomToFit
                  ? Tr(QT_TRANSLATE_NOOP("Orbiloq", "Make the stitches longer or the design smaller."))
                  : Tr(QT_TRANSLATE_NOOP("Orbiloq", "Use a larger --stitch-mm or a smaller --size-mm.")));
    case ErrorCode::kStopped: return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Cancelled before the end."));
    case ErrorCode::kFileTooLarge:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "The file is larger than %1 MiB.")).arg(error.Number() >> 20);
    case ErrorCode::kDesignNotJson:
    case ErrorCode::kDesignWrongFormat:
    case ErrorCode::kDesignNewerVersion:
    case ErrorCode::kDesignWrongType:
    case ErrorCode::kDesignTooManyLayers:
    case ErrorCode::kDesignForeignSvg:
    case ErrorCode::kDesignBlend: return DesignReason(error);
    case ErrorCode::kSvgNoClosedPath:
      return error.Detail().empty()
                 ? Tr(QT_TRANSLATE_NOOP("Orbiloq", "It has no closed path to roll around."))
                 : Tr(QT_TRANSLATE_NOOP("Orbiloq", "It has no closed path with the id \"%1\".")).arg(Detail(error));
    case ErrorCode::kSvgBadData:
      if (error.Detail() == "XML") return Tr(QT_TRANSLATE_NOOP("Orbiloq", "It is no well-formed XML document."));
      if (error.Detail() == "svg") return Tr(QT_TRANSLATE_NOOP("Orbiloq", "It is no SVG document."));
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Its %1 cannot be read.")).arg(Detail(error));
    case ErrorCode::kSvgTooDeep:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Its elements are nested more than %1 deep.")).arg(error.Limit());
    case ErrorCode::kSvgOutlineTooLarge:
      return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Its outline has more than %1 points.")).arg(error.Limit());
  }
  return QString();
}

QString NotSavedText() { return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Plot has not been saved")); }

namespace {

// The reason, with the file's path where the system's own text does not
// name it.
QString ReasonAt(const Error& error, FitAdvice advice, const QString& path) {
  if (error.Code() == ErrorCode::kSystem && !path.isEmpty())
    return Tr(QT_TRANSLATE_NOOP("Orbiloq", "\"%1\" could not be written: %2."))
        .arg(path, ErrorReason(error, advice));
  return ErrorReason(error, advice);
}

// 93240000 as "93 240 000".
QString Grouped(int64_t n) {
  QString digits = QString::number(n);
  for (qsizetype i = digits.size() - 3; i > (n < 0 ? 1 : 0); i -= 3) digits.insert(i, QLatin1Char(' '));
  return digits;
}

}  // namespace

QString SaveFailureText(const Error& error, FitAdvice advice, const QString& path) {
  if (error.Code() == ErrorCode::kUnknownFormat) return ErrorReason(error);
  return NotSavedText() + QLatin1Char('\n') + ReasonAt(error, advice, path);
}

QString DesignSaveFailureText(const Error& error, const QString& path) {
  if (error.Code() == ErrorCode::kUnknownFormat) return ErrorReason(error);
  return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Design has not been saved")) + QLatin1Char('\n') +
         ReasonAt(error, FitAdvice::kZoomToFit, path);
}

QString TooManyPointsText(const Design& design) {
  const PlotPoints points = CountPlotPoints(design);
  QStringList lower;
  int shown = 0;
  for (const Layer& layer : design.Layers()) shown += layer.visible;
  if (points.largest >= 0) {
    const CurveParams& p = design.At(points.largest).params;
    const QString on = Tr(QT_TRANSLATE_NOOP("Orbiloq", "%1 on layer %2"));
    if (p.copies > 1)
      lower << Tr(QT_TRANSLATE_NOOP("Orbiloq", "the copies (%1)")).arg(on.arg(p.copies).arg(points.largest + 1));
    // The fastest arm sets the samples where it turns more often than P.
    const int32_t fastest = FastestArm(p.arms);
    if (!p.arms.empty() && (p.armsAlone || fastest > p.valueP))
      lower << Tr(QT_TRANSLATE_NOOP("Orbiloq", "the fastest arm's turns (%1)"))
                   .arg(on.arg(fastest).arg(points.largest + 1));
    else if (p.valueP > 1)
      lower << (lower.isEmpty() ? Tr(QT_TRANSLATE_NOOP("Orbiloq", "P (%1)")).arg(on.arg(p.valueP).arg(points.largest + 1))
                                : Tr(QT_TRANSLATE_NOOP("Orbiloq", "P")));
  }
  if (shown > 1) lower << Tr(QT_TRANSLATE_NOOP("Orbiloq", "the number of layers"));
  if (lower.isEmpty()) lower << Tr(QT_TRANSLATE_NOOP("Orbiloq", "P"));
  QString list = lower.first();
  for (qsizetype i = 1; i < lower.size(); ++i)
    list += (i + 1 == lower.size() ? (lower.size() > 2 ? QStringLiteral(", or ") : QStringLiteral(" or "))
                                   : QStringLiteral(", ")) +
            lower[i];
  return Tr(QT_TRANSLATE_NOOP("Orbiloq", "This plot has %1 points, more than the %2 one plot may hold."))
             .arg(Grouped(points.total), Grouped(kMaxPlotPoints)) +
         QLatin1Char('\n') + Tr(QT_TRANSLATE_NOOP("Orbiloq", "Lower %1.")).arg(list);
}

// No advice is passed here or for a copy, so a picture too large is answered with the window's
// "Zoom to Fit".
QString PrintFailureText(const Error& error) {
  return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Plot has not been printed")) + QLatin1Char('\n') +
         ErrorReason(error);
}

QString CopyFailureText(const Error& error) {
  return Tr(QT_TRANSLATE_NOOP("Orbiloq", "Plot has not been copied")) + QLatin1Char('\n') + ErrorReason(error);
}

// No error gives an empty string, so the result can be tested for emptiness to learn whether there
// is anything to say.
QString DesignErrorText(const QString& path, const Error& error) {
  if (!error.IsError()) return QString();
  QString reason;
  // The file's own troubles, said of the design file.
  switch (error.Code()) {
    case ErrorCode::kSystem:
      // ErrorReason would give the system's text bare; here it becomes part of a sentence, such as
      // "It could not be read: Permission denied."
      reason = Tr(QT_TRANSLATE_NOOP("Orbiloq", "It could not be read: %1."))
                   .arg(QString::fromLocal8Bit(std::strerror(error.SystemError())));
      break;
    case ErrorCode::kNotRegularFile:
      reason = Tr(QT_TRANSLATE_NOOP("Orbiloq", "It is not a regular file (a pipe or a device, say)."));
      break;
    case ErrorCode::kFileTooLarge:
      reason = Tr(QT_TRANSLATE_NOOP("Orbiloq", "It is larger than %1 MiB.")).arg(error.Number() >> 20);
      break;
    default: reason = ErrorReason(error);
  }
  // The reason is appended after arg() has run, so a percent sign in it is not taken for a marker.
  return Tr(QT_TRANSLATE_NOOP("Orbiloq", "The design file \"%1\" was not read.")).arg(path) + QLatin1Char('\n') +
         reason;
}
