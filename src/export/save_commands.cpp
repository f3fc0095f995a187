/*
 * Carries out the two save commands: the plot as a script or DXF, and the plot as a PNG, JPEG or
 * SVG picture. Both settle the file name first, choose the format by its extension, build the
 * whole file in memory and hand it to WriteOrReport. A failure is told to the user through
 * CommandUi and ends the command there; success is silent. The disk is touched last, so a failed
 * build leaves an existing file alone.
 */
#include "export/save_commands.h"

#include <QCoreApplication>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "export/command_ui.h"
#include "export/jpg_encoder.h"
#include "export/png_encoder.h"
#include "export/script_text.h"
#include "export/vector_text.h"
#include "plot/render_plot.h"

namespace {

// Free functions have no tr() of their own, so all texts here are looked up under one fixed
// context. Arguments are filled in after translation, which lets a translator move the
// placeholders.
QString Tr(const char* text) { return QCoreApplication::translate("Orbiloq", text); }

QString NotSaved() { return Tr("Plot has not been saved"); }

QString NotSaved(const QString& reason) { return NotSaved() + QLatin1Char('\n') + reason; }

// `error` is an errno value; strerror answers in the locale's 8-bit encoding, hence the
// conversion.
QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Asks for the name when none is given; false when the user cancelled (the
// box is shown here).
bool ResolveName(QWidget* parent, CommandUi& ui, QString& fileName, const QString& title,
                 const QList<SaveFileType>& types) {
  // A given name is taken as it stands, without a dialog or FinalSaveName. The caller still checks
  // its extension.
  if (!fileName.isEmpty()) return true;
  const std::optional<SaveAnswer> answer = ui.ChooseSaveFile(parent, title, types);
  if (!answer) {
    ui.Exclaim(parent, NotSaved());
    return false;
  }
  fileName = FinalSaveName(*answer, types);
  return true;
}

void ReportUnknownFormat(QWidget* parent, CommandUi& ui, const QString& extension) {
  ui.Exclaim(parent, Tr("File format \"%1\" not found").arg(extension));
}

void WriteOrReport(QWidget* parent, CommandUi& ui, const QString& fileName, const void* data,
                   size_t size) {
  // 0 means written. kNotRegularFile is tested first because it has a message of its own; other
  // values are passed to strerror.
  const int error = WriteFileAtomically(fileName.toStdString(), data, size);
  if (error == kNotRegularFile)
    ui.Exclaim(parent, NotSaved(Tr("\"%1\" is not a regular file (a device or a pipe, say); only a "
                                   "regular file is replaced.")
                                    .arg(fileName)));
  else if (error != 0)
    ui.Exclaim(parent, NotSaved(SystemReason(error)));
}

// Builds a text file whole in memory, then writes it. `build` gives nothing
// for a plot it cannot write; then `refused` is said.
template <typename Build>
void WriteTextOrReport(QWidget* parent, CommandUi& ui, const QString& fileName, Build build,
                       const QString& what, const QString& refused) {
  std::optional<std::string> text;
  try {
    // Three outcomes are told apart: memory ran out, the plot was refused, or there is a text to
    // write. Exceptions other than bad_alloc pass through to the caller.
    text = build();
  } catch (const std::bad_alloc&) {
    ui.Exclaim(parent, NotSaved(Tr("There is not enough memory for the %1.").arg(what)));
    return;
  }
  if (!text) {
    ui.Exclaim(parent, NotSaved(refused));
    return;
  }
  WriteOrReport(parent, ui, fileName, text->data(), text->size());
}

QString NotFinite() { return Tr("The curve has coordinates that are not finite numbers."); }

}  // namespace

void SaveAsScript(QWidget* parent, CommandUi& ui, const PlotModel& model, QString fileName) {
  const QList<SaveFileType> types = {{Tr("SCR file"), QStringLiteral(".scr")},
                                     {Tr("DXF file"), QStringLiteral(".dxf")}};
  if (!ResolveName(parent, ui, fileName, Tr("Saving plot to Polyline -- AutoCAD Script "), types))
    return;
  const QString extension = FileExtension(fileName);
  const bool dxf = extension == QLatin1String(".dxf");
  // Past this test a name that is not DXF is a script, so one flag is enough below.
  if (!dxf && extension != QLatin1String(".scr")) {
    ReportUnknownFormat(parent, ui, extension);
    return;
  }
  // The lambda may capture by reference because it is run before this call returns.
  WriteTextOrReport(
      parent, ui, fileName, [&] { return dxf ? BuildDxf(model) : BuildScript(model); },
      dxf ? Tr("DXF file") : Tr("script"), NotFinite());
}

void SaveAsImage(QWidget* parent, CommandUi& ui, const PlotModel& model, QString fileName) {
  const QList<SaveFileType> types = {{Tr("PNG file"), QStringLiteral(".png")},
                                     {Tr("JPEG file"), QStringLiteral(".jpg")},
                                     {Tr("SVG file"), QStringLiteral(".svg")}};
  if (!ResolveName(parent, ui, fileName, Tr("Saving plot to PNG or JPEG file"), types)) return;
  const QString extension = FileExtension(fileName);
  const bool png = extension == QLatin1String(".png");
  const bool svg = extension == QLatin1String(".svg");
  // Past this test, neither `png` nor `svg` means JPEG, and the choice of encoder relies on that.
  if (!png && !svg && extension != QLatin1String(".jpg")) {
    ReportUnknownFormat(parent, ui, extension);
    return;
  }
  // Comes before any size is worked out, as a side derived from such coordinates would mean
  // nothing. It covers all three formats, so the SVG refusal below can speak of size alone.
  if (!model.IsFinite()) {
    ui.Exclaim(parent, NotSaved(NotFinite()));
    return;
  }
  if (svg) {
    // A vector picture needs no pixel buffer: only the side must be a number.
    WriteTextOrReport(parent, ui, fileName, [&] { return BuildSvg(model); }, Tr("SVG file"),
                      Tr("The picture is too large for an SVG file.\n"
                         "Turn on \"Zoom to Fit\" or use smaller radii."));
    return;
  }
  // Refused before anything large is allocated.
  const int side = ExportImageSide(model);
  if (side > kMaxExportSide) {
    // The first arg fills both places marked %1, the second fills %2.
    ui.Exclaim(parent, NotSaved(Tr("The image would be %1 × %1 pixels, more than the largest that "
                                       "can be saved, %2 × %2.\nTurn on \"Zoom to Fit\" or use "
                                       "smaller radii.")
                                        .arg(side)
                                        .arg(kMaxExportSide)));
    return;
  }
  // The side has passed the limit by now, so an empty result is reported as a lack of memory.
  const std::optional<ImageBuffer> image = RenderPlotImage(model);
  if (!image) {
    ui.Exclaim(parent, NotSaved(Tr("There is not enough memory for an image of %1 × %1 pixels.\n"
                                   "Turn on \"Zoom to Fit\" or use smaller radii.")
                                    .arg(side)));
    return;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  const bool encoded = png ? PNGEncoder().Encode(*image, bytes, &error)
                           : JPGEncoder(90).Encode(*image, bytes, &error);
  if (!encoded) {
    ui.Exclaim(parent, NotSaved(QString::fromStdString(error)));
    return;
  }
  // Reached with a completely encoded picture, never a partial one.
  WriteOrReport(parent, ui, fileName, bytes.data(), bytes.size());
}
