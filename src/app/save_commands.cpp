#include "app/save_commands.h"

#include <QCoreApplication>
#include <new>
#include <optional>

#include "export/output_formats.h"
#include "toolkit/command_ui.h"
#include "toolkit/error_text.h"

namespace {

// Every literal passed here is marked with QT_TRANSLATE_NOOP, so that lupdate
// finds it in the context "Orbiloq".
QString Tr(const char* text) { return QCoreApplication::translate("Orbiloq", text); }

// The formats a command offers, in the table's order.
QList<SaveFileType> SaveTypes(SaveCommand command) {
  QList<SaveFileType> types;
  for (const OutputFormat& format : OutputFormats()) {
    if (format.command != command) continue;
    SaveFileType type{Tr(format.filterName), QString::fromStdString(format.extensions.front())};
    for (size_t i = 1; i < format.extensions.size(); ++i)
      type.alsoAccepted << QString::fromStdString(format.extensions[i]);
    types << type;
  }
  return types;
}

// Frame by frame with a progress report the user can stop. The window
// keeps handling events meanwhile and may rebuild its plot: the frames are
// drawn from a copy.
Error SaveAnimation(QWidget* parent, CommandUi& ui, PlotLayers layers, const std::string& path,
                    AnimationRequest animation) {
  struct Ending {
    CommandUi& ui;
    ~Ending() { ui.EndProgress(); }
  } ending{ui};
  const QString text = Tr(QT_TRANSLATE_NOOP("Orbiloq", "Drawing the animation..."));
  if (!ui.Progress(parent, text, 0, animation.frames)) return Error(ErrorCode::kStopped);
  animation.progress = [&](int done, int total) { return ui.Progress(parent, text, done, total); };
  DesignPlot copy;
  try {
    copy.assign(layers.begin(), layers.end());
  } catch (const std::bad_alloc&) {
    return Error::OutOfMemory(QT_TRANSLATE_NOOP("Orbiloq", "animation"));
  }
  return WriteOutput(copy, path, {}, animation);
}

// Asks for the name when none is given, writes the file in the format its
// name gives when the command offers that format, and says every failure.
// Returns where the user saved in the selector.
QString Save(QWidget* parent, CommandUi& ui, PlotLayers layers, QString fileName,
             SaveCommand command, const QString& title, const AnimationRequest& animation = {},
             const Design* design = nullptr) {
  const bool chosen = fileName.isEmpty();
  QString savedIn;
  if (chosen) {
    const QList<SaveFileType> types = SaveTypes(command);
    const std::optional<SaveAnswer> answer = ui.ChooseSaveFile(parent, title, types);
    if (!answer) {
      ui.Exclaim(parent, NotSavedText());
      return savedIn;
    }
    savedIn = answer->path;
    fileName = FinalSaveName(*answer, types);
  }
  const std::string path = fileName.toStdString();
  const OutputFormat* format = FormatOfFile(path);
  Error error;
  if (!format || format->command != command) {
    error = Error::WithDetail(ErrorCode::kUnknownFormat, FileExtension(path));
  } else {
    // A vector file's size and pen are asked once its name is known.
    PlotterOptions options;
    if (chosen && format->plotter) {
      const std::optional<PlotterOptions> answer = ui.ChoosePlotterOptions(parent, *format->plotter);
      if (!answer) {
        ui.Exclaim(parent, NotSavedText());
        return savedIn;
      }
      options = *answer;
    }
    if (format->animated) {
      error = SaveAnimation(parent, ui, layers, path, animation);
    } else {
      error = WriteOutput(layers, path, options, animation, design);
    }
  }
  if (error.Code() == ErrorCode::kStopped) {
    ui.Exclaim(parent, NotSavedText());
  } else if (error.IsError()) {
    ui.Exclaim(parent, SaveFailureText(error));
  }
  return savedIn;
}

}  // namespace

QString SaveFormatList(SaveCommand command) {
  QStringList items;
  for (const OutputFormat& f : OutputFormats()) {
    if (f.command != command) continue;
    items << QStringLiteral("%1 (%2)").arg(Tr(f.filterName), QString::fromStdString(f.extensions.front()));
  }
  if (items.size() < 2) return items.join(QString());
  const QString last = items.takeLast();
  return items.join(QStringLiteral(", ")) + Tr(" or ") + last;
}

QString SaveAsScript(QWidget* parent, CommandUi& ui, PlotLayers layers, QString fileName) {
  return Save(parent, ui, layers, std::move(fileName), SaveCommand::kScript,
              Tr(QT_TRANSLATE_NOOP("Orbiloq", "Saving plot to Polyline -- AutoCAD Script ")));
}

QString SaveAsImage(QWidget* parent, CommandUi& ui, PlotLayers layers, QString fileName,
                    const AnimationRequest& animation, const Design* design) {
  return Save(parent, ui, layers, std::move(fileName), SaveCommand::kImage,
              Tr(QT_TRANSLATE_NOOP("Orbiloq", "Saving plot to PNG or JPEG file")), animation, design);
}
