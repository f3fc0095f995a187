#pragma once

#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "export/plotter_options.h"
#include "toolkit/plotter_options_dialog.h"
#include "toolkit/animation_dialog.h"

class QWidget;

// One entry of a save selector's type list: "PNG file" with ".png".
struct SaveFileType {
  QString name;
  QString extension;          // with its full stop; appended to a name typed without one
  QStringList alsoAccepted{};  // further extensions the type's filter shows
};

// What the user confirmed in a save selector.
struct SaveAnswer {
  QString path;    // the typed name as a full path
  QString typed;   // the name as typed, which decides on the extension
  int typeIndex;   // the type selected when confirming
};

// A typed name without any full stop gets the selected type's extension;
// one with a full stop anywhere is taken as typed.
QString FinalSaveName(const SaveAnswer& answer, const QList<SaveFileType>& types);

// The dialogs the commands open; tests put a scripted one in its place.
class CommandUi {
 public:
  virtual ~CommandUi() = default;
  // The save-mode selector, the first type selected, opening where the
  // suggestion says. Nothing when cancelled; else where the user saved, for
  // the caller to keep as the folder of the last save.
  virtual std::optional<SaveAnswer> ChooseSaveFile(QWidget* parent, const QString& title,
                                                   const QList<SaveFileType>& types) = 0;
  // The program's failure box.
  virtual void Exclaim(QWidget* parent, const QString& text) = 0;
  // The size and pen of a vector file, asked after its name: the options
  // its format takes, with what a machine's drawing comes to by `measure`
  // where one is given. Nothing when cancelled.
  virtual std::optional<PlotterOptions> ChoosePlotterOptions(QWidget* parent, const PlotterTakes& format,
                                                             const PlotterOptionsDialog::Measure& measure = {}) = 0;
  // An animated WebP's frames, pace and size, asked after its name, from
  // `initial`; the size only when `sizeable`. Nothing when cancelled.
  virtual std::optional<AnimationChoice> ChooseAnimation(QWidget* parent, const AnimationChoice& initial,
                                                         bool sizeable) = 0;
  // The open-mode selector showing `filter` ("Designs (*.orbiloq *.svg)").
  // Nothing when cancelled.
  virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& title, const QString& filter) = 0;
  // How far a long save has come, `done` of `total` steps; false once the
  // user asked to stop. EndProgress closes what it showed.
  virtual bool Progress(QWidget* parent, const QString& text, int done, int total) = 0;
  virtual void EndProgress() = 0;

  // The name the next selector suggests, without extension ("epitrochoid-5-12"),
  // and the folder it opens in; none, or one that is gone: `lastFolder`, the
  // folder of the last save.
  void SetSuggestion(const QString& folder, const QString& base, const QString& lastFolder) {
    suggestedFolder_ = folder;
    suggestedName_ = base;
    lastFolder_ = lastFolder;
  }
  const QString& SuggestedName() const { return suggestedName_; }
  const QString& SuggestedFolder() const { return suggestedFolder_; }
  const QString& LastFolder() const { return lastFolder_; }

  // Where the size and pen dialog's answers are kept between runs (the
  // recent file beside the settings, export/plotter_choices.h); empty:
  // for this run only.
  void SetRecentFile(const std::string& path) { recentFile_ = path; }
  const std::string& RecentFile() const { return recentFile_; }

 private:
  std::string recentFile_;
  QString suggestedName_;
  QString suggestedFolder_;
  QString lastFolder_;
};

// The real selector and message box.
CommandUi& DesktopUi();

// Qt's own save dialog with our type list and extension rule; an existing
// final name is replaced only after the user says OK.
class SaveFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  SaveFileDialog(QWidget* parent, const QString& title, const QList<SaveFileType>& types);
  // Valid once the dialog was accepted.
  SaveAnswer Answer() const;
  // Opens in `folder` (when it exists) with `base` and the selected type's
  // extension in the name field; choosing another type changes the
  // extension of the name.
  void Suggest(const QString& folder, const QString& base);

 public slots:
  void accept() override;

 private:
  QList<SaveFileType> types_;
};
