/*
 * Runs the commands' questions as modal Qt dialogs and hands back plain answers, or nothing when
 * the user cancels. One Desktop object serves every call, so the plotter choices it remembers and
 * the progress dialog it holds carry over from one call to the next. A save goes through
 * SaveFileDialog: accept() works out the final name and asks before replacing a file, then
 * Answer() reports the name as typed and the type. FinalSaveName has to be applied to that answer
 * again to get the path accept() checked.
 */
#include "toolkit/command_ui.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <map>
#include <memory>

#include "export/plotter_choices.h"
#include "toolkit/message_box.h"
#include "toolkit/plotter_options_dialog.h"

// The typed name is tested and not the path, since a folder may hold a full stop: "rose" typed in
// "/a.b" with ".png" selected gives "/a.b/rose.png", while "rose.v2" stays as it is. An index
// outside the list adds nothing.
QString FinalSaveName(const SaveAnswer& answer, const QList<SaveFileType>& types) {
  if (answer.typed.contains(QLatin1Char('.')) || answer.typeIndex < 0 ||
      answer.typeIndex >= types.size())
    return answer.path;
  return answer.path + types[answer.typeIndex].extension;
}

namespace {

QString NameFilter(const SaveFileType& t) {
  QString patterns = QLatin1Char('*') + t.extension;
  for (const QString& e : t.alsoAccepted) patterns += QStringLiteral(" *") + e;
  return t.name + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

class Desktop : public CommandUi {
 public:
  std::optional<SaveAnswer> ChooseSaveFile(QWidget* parent, const QString& title,
                                           const QList<SaveFileType>& types) override {
    SaveFileDialog dialog(parent, title, types);
    // A suggested folder that is gone gives way to the last save's; Suggest tests that one too,
    // and leaves the dialog's own folder if it is gone as well.
    const bool own = !SuggestedFolder().isEmpty() && QFileInfo(SuggestedFolder()).isDir();
    dialog.Suggest(own ? SuggestedFolder() : LastFolder(), SuggestedName());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Answer();
  }
  void Exclaim(QWidget* parent, const QString& text) override { Exclamation(parent, text); }
  std::optional<PlotterOptions> ChoosePlotterOptions(QWidget* parent, const PlotterTakes& format,
                                                     const PlotterOptionsDialog::Measure& measure) override {
    // The last choice for the format is offered again, at the next start
    // too: read from the recent file once, written there on every OK.
    if (lastFrom_ != RecentFile()) {
      // The remembered choices belong to one recent file; kept after a change of path, they would
      // hide what the new file holds.
      last_.clear();
      lastFrom_ = RecentFile();
    }
    auto last = last_.find(format.format);
    // Each format is read on its first use only, and starts from the defaults when there is no
    // recent file. A cancelled dialog leaves this entry as it was.
    if (last == last_.end())
      last = last_.emplace(format.format, RecentFile().empty() ? PlotterOptions()
                                                               : ReadPlotterChoice(RecentFile(), format.format))
                 .first;
    PlotterOptionsDialog dialog(parent, format, last->second, measure);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    last->second = dialog.Options();
    // Not kept is no loss worth a box: the dialog still offers it this run.
    if (!RecentFile().empty()) WritePlotterChoice(RecentFile(), format.format, last->second);
    return last->second;
  }

  std::optional<AnimationChoice> ChooseAnimation(QWidget* parent, const AnimationChoice& initial,
                                                 bool sizeable) override {
    AnimationDialog dialog(parent, initial, sizeable);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
  }

  std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& title, const QString& filter) override {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
  }

  // The first report makes the dialog and later ones update it. EndProgress must come between two
  // saves, or the second would go on with the first one's dialog and its cancelled state.
  bool Progress(QWidget* parent, const QString& text, int done, int total) override {
    if (!progress_) {
      progress_ = std::make_unique<QProgressDialog>(text, QProgressDialog::tr("Cancel"), 0, total, parent);
      // The program's name as its window shows it, not the executable's.
      progress_->setWindowTitle(QCoreApplication::translate("Orbiloq", "Orbiloq"));
      // Modal: the window waits, and setValue lets Cancel through.
      progress_->setWindowModality(Qt::WindowModal);
      progress_->setMinimumDuration(400);
      // A report with done equal to total would otherwise reset and hide the dialog, though more
      // reports may follow; it stays until EndProgress.
      progress_->setAutoReset(false);
      progress_->setAutoClose(false);
    }
    progress_->setLabelText(text);
    // The maximum goes first, because a value beyond the bar's present range is not taken.
    progress_->setMaximum(total);
    progress_->setValue(done);
    return !progress_->wasCanceled();
  }
  void EndProgress() override { progress_.reset(); }

 private:
  std::map<PlotterFormat, PlotterOptions> last_;
  std::string lastFrom_;  // the recent file last_ was read from
  std::unique_ptr<QProgressDialog> progress_;
};

}  // namespace

CommandUi& DesktopUi() {
  static Desktop ui;
  return ui;
}

SaveFileDialog::SaveFileDialog(QWidget* parent, const QString& title, const QList<SaveFileType>& types)
    : QFileDialog(parent, title), types_(types) {
  // Answer() looks up the name field among the child widgets, and a native dialog has none.
  setOption(QFileDialog::DontUseNativeDialog);
  // The final name may differ from the typed one: we ask about it ourselves.
  setOption(QFileDialog::DontConfirmOverwrite);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const SaveFileType& t : types) filters << NameFilter(t);
  // The filters stand in the order of types_, so a filter's position is also the index of its
  // type.
  setNameFilters(filters);
  if (!filters.isEmpty()) selectNameFilter(filters.first());
}

void SaveFileDialog::Suggest(const QString& folder, const QString& base) {
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) setDirectory(folder);
  if (base.isEmpty() || types_.isEmpty()) return;
  const int index = std::max(0, int(nameFilters().indexOf(selectedNameFilter())));
  // Choosing another type, Qt's save dialog puts that type's first
  // pattern's extension on the name.
  selectFile(base + types_.value(index).extension);
}

SaveAnswer SaveFileDialog::Answer() const {
  const QLineEdit* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QStringList files = selectedFiles();
  SaveAnswer a;
  a.path = files.value(0);
  // Without the name field, the file name from the path stands in for the typed text.
  a.typed = edit ? edit->text() : QFileInfo(a.path).fileName();
  a.typeIndex = int(nameFilters().indexOf(selectedNameFilter()));
  return a;
}

void SaveFileDialog::accept() {
  const SaveAnswer a = Answer();
  const QFileInfo target(FinalSaveName(a, types_));
  // A typed folder is opened by the dialog, not saved to.
  if (!a.typed.isEmpty() && !QFileInfo(a.path).isDir() && target.exists() && !target.isDir()) {
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    tr("%1 already exists.\nDo you want to replace it?").arg(target.fileName()),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setTextFormat(Qt::PlainText);  // a file name is never markup
    box.setDefaultButton(QMessageBox::Cancel);
    // Returning without the base accept() keeps the dialog open, so the user can type another
    // name.
    if (box.exec() != QMessageBox::Ok) return;
  }
  QFileDialog::accept();
}
