#include "app/design_session.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUndoCommand>
#include <filesystem>

#include "app/design_messages.h"
#include "export/design_document.h"
#include "plot/curve.h"
#include "settings/recent_file.h"
#include "settings/settings_params.h"
#include "toolkit/error_text.h"

namespace {

// The texts are the window's, in its translation context.
QString Tr(const char* text) { return QCoreApplication::translate("Orbiloq", text); }

}  // namespace

bool IsSvgFile(const QString& path) { return path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive); }

// Judged by the name alone, in either letter case; the file is not opened, so its content may
// still be refused on reading.
bool IsDesignFile(const QString& path) {
  return IsSvgFile(path) || path.endsWith(QLatin1String(kDesignExtension.data(), kDesignExtension.size()),
                                          Qt::CaseInsensitive);
}

// One step: the design before and after it.
class DesignSession::Step : public QUndoCommand {
 public:
  Step(DesignSession* session, Snapshot before, Snapshot after, const QObject* field, bool continues,
       bool withBelonging, const QString& text)
      : QUndoCommand(text),
        session_(session),
        before_(std::move(before)),
        after_(std::move(after)),
        field_(field),
        continues_(continues),
        withBelonging_(withBelonging) {}
  // Keystrokes into one field join its step until the typing ends.
  int id() const override { return field_ ? 1 : -1; }
  // Called by the undo stack on the newest step after a push with the same id. Keeping before_ and
  // taking only the later after_ makes typing 1, 12, 125 one step that undoes straight to the
  // value before the 1.
  bool mergeWith(const QUndoCommand* other) override {
    const auto* next = static_cast<const Step*>(other);
    if (next->field_ != field_ || !next->continues_) return false;
    after_ = next->after_;
    // Typed back to where it began (the field's own text undo too): no step.
    setObsolete(after_.design == before_.design);
    return true;
  }
  void undo() override { session_->BringBack(before_, withBelonging_); }
  // The first redo is the change itself, already made.
  void redo() override {
    if (done_) session_->BringBack(after_, withBelonging_);
    done_ = true;
  }

 private:
  // Not owned; the step acts on the session's current design whenever it is undone or redone.
  DesignSession* session_;
  Snapshot before_, after_;
  // Compared by address only and never dereferenced, so it serves as an identity, not as access to
  // the field.
  const QObject* field_;
  bool continues_;
  // Set for a whole replacement, where undo must also bring back which file the design belonged
  // to; an ordinary edit leaves that alone.
  bool withBelonging_;
  bool done_ = false;
};

DesignSession::DesignSession(QObject* parent) : QObject(parent) {}

DesignSession::~DesignSession() = default;

RestoreReport DesignSession::Restore(const SessionFiles& files, const SessionInputs& inputs) {
  using Refused = RestoreReport::Refused;
  RestoreReport report;
  std::error_code ec;
  bool settingsRead = false;
  if (!files.settings.empty()) {
    const std::filesystem::path path(files.settings);
    if (files.settingsNamed && !std::filesystem::is_regular_file(path, ec)) {
      report.refused = Refused::kSettingsMissing;
      return report;
    }
    // A folder of that name is no settings file: it is passed over silently.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec)) {
      report.settingsError = ReadSettings(files.settings, inputs.serialize);
      settingsRead = !report.settingsError.IsError();
      if (!settingsRead && files.settingsNamed) {
        report.refused = Refused::kSettings;
        return report;
      }
    }
  }

  const bool named = !files.design.isEmpty();
  QString shownPath = files.design;
  if (!named) {
    if (files.settings.empty()) return report;
    const std::string beside = DesignPathBeside(files.settings);
    if (!std::filesystem::exists(beside, ec)) return report;
    shownPath = QString::fromStdString(beside);
  }
  const DesignReadResult read = ReadDesignFile(shownPath.toStdString());
  if (!read.Ok()) {
    report.designError = DesignErrorText(shownPath, read.error);
    if (named) report.refused = Refused::kDesign;
    return report;
  }
  design_ = read.design;
  // One way for the window and the command line: the settings' inputs on
  // the selected layer, the rest of the design as its file has it.
  const bool keep = settingsRead && !named && inputs.read;
  if (keep) {
    const SettingsRecord record = inputs.read();
    design_.zoomToFit = ZoomToFitOfSettings(record);
    design_.SetParams(design_.Selected(), LayerParamsOfSettings(record, design_.SelectedLayer().params));
  }
  if (inputs.designRead) inputs.designRead(keep);
  if (!read.corrections.empty()) report.corrections = DesignCorrectionsText(shownPath, read.corrections);
  return report;
}

void DesignSession::Store(const std::string& settingsPath, const SerializeSettingsFunction& serialize) const {
  // No path: nothing is stored, and never in the program's own folder.
  if (settingsPath.empty()) return;
  // The user's configuration folder may not exist yet.
  CreateSettingsFolder(settingsPath);
  StoreSettings(settingsPath, serialize);
  WriteDesignFile(DesignPathBeside(settingsPath), design_);
}

void DesignSession::SetRecentFile(const std::string& path) {
  recentFile_ = path;
  // With an empty path the list starts blank and lives in memory only, since the writers below
  // skip an empty recentFile_.
  recent_ = path.empty() ? RecentDesigns() : ReadRecentDesigns(path);
  emit RecentChanged();
  emit TitleChanged();
}

QString DesignSession::LastSaveFolder() const {
  return QFileInfo(recent_.saveFolder).isDir() ? recent_.saveFolder : QString();
}

void DesignSession::RememberSaveFolder(const QString& savedPath) {
  if (savedPath.isEmpty()) return;
  const QString folder = QFileInfo(savedPath).absolutePath();
  if (folder.isEmpty()) return;
  recent_.saveFolder = folder;
  // Written even when unchanged: the folder may have come from the older
  // build's file, which is never written again.
  if (!recentFile_.empty()) WriteSaveFolder(recentFile_, folder.toStdString());
}

void DesignSession::StoreRecent() {
  emit RecentChanged();
  if (!recentFile_.empty()) WriteRecentDesigns(recentFile_, recent_);
}

void DesignSession::Belongs(const QString& file, const QString& name) {
  recent_.openFile = file;
  recent_.openName = name;
  // The document's text at this moment is the mark Modified compares with, so design_ must already
  // hold its final state here.
  recent_.savedText = DesignDocumentText(design_);
  StoreRecent();
  emit TitleChanged();
}

void DesignSession::New() { ReplaceWhole(Design(), QString(), QString(), Tr("New Design")); }

void DesignSession::UsePreset(const Design& design, const QString& text) {
  ReplaceWhole(design, QString(), QString(), text);
}

// A file that cannot be read leaves the design, its file and the undo steps untouched.
bool DesignSession::Open(const QString& path) {
  const DesignReadResult read = ReadDesignFile(path.toStdString());
  if (!read.Ok()) {
    emit Message(DesignErrorText(path, read.error));
    return false;
  }
  const QFileInfo file(path);
  recent_.Add(file.absoluteFilePath());
  // A picture is no place to save a design to: Save asks for a name.
  ReplaceWhole(read.design, IsSvgFile(path) ? QString() : file.absoluteFilePath(), file.fileName(),
               Tr("Open Design"));
  if (!read.corrections.empty()) emit Message(DesignCorrectionsText(path, read.corrections));
  return true;
}

bool DesignSession::SaveAs(const QString& path) {
  const Error error = WriteDesignFile(path.toStdString(), design_);
  if (error.IsError()) {
    emit Message(DesignSaveFailureText(error, path));
    return false;
  }
  const QFileInfo file(path);
  recent_.Add(file.absoluteFilePath());
  Belongs(file.absoluteFilePath(), file.fileName());
  committed_ = Now();
  return true;
}

void DesignSession::ClearRecent() {
  if (recent_.paths.isEmpty()) return;
  recent_.paths.clear();
  StoreRecent();
}

QString DesignSession::SuggestedFolder() const {
  // The design's own folder once it has a file; else the folder of the last save.
  if (recent_.openName.isEmpty() || recent_.openFile.isEmpty()) return QString();
  // A design opened from an SVG has a name but no openFile, so it gets no folder from here.
  return QFileInfo(recent_.openFile).absolutePath();
}

QString DesignSession::SuggestedName() const {
  // Only the last extension is cut: "rose.v2.orbiloq" suggests "rose.v2".
  return recent_.openName.isEmpty() ? PlotName() : QFileInfo(recent_.openName).completeBaseName();
}

QString DesignSession::PlotName() const {
  // Normalised first, so the name carries the corrected values; P 5 and Q 3 without a family give
  // "curve-5-3".
  const CurveParams p = NormaliseParams(design_.SelectedLayer().params).params;
  // With no family selected the name claims none.
  const char* family = p.family >= 0 && p.family < kFamilyCount ? FamilyName(p.family) : "curve";
  return QStringLiteral("%1-%2-%3").arg(QLatin1String(family)).arg(p.valueP).arg(p.valueQ);
}

QString DesignSession::Title() const {
  if (recent_.openName.isEmpty()) return Tr("Orbiloq") + QStringLiteral("[*]");
  return recent_.openName + QStringLiteral("[*] - ") + Tr("Orbiloq");
}

bool DesignSession::Modified() const {
  // A design of no file is unsaved once it is not the new one: it is in no file.
  static const std::string fresh = DesignDocumentText(Design());
  return DesignDocumentText(design_) != (recent_.openName.isEmpty() ? fresh : recent_.savedText);
}

DesignSession::Snapshot DesignSession::Now() const {
  Snapshot s;
  s.design = design_;
  s.belonging = recent_;
  return s;
}

void DesignSession::StartRecording() {
  committed_ = Now();
  recording_ = true;
}

// Call after the design has changed. A null field makes a step that never merges; the same field
// as last time lets the stack join the two.
void DesignSession::Record(const QObject* field, const QString& text) {
  const bool continues = field && field == typingIn_;
  if (!recording_ || restoring_) {
    // While a state is being put back, the listeners' own changes must not become new steps; they
    // only move the starting point.
    committed_ = Now();
    return;
  }
  Snapshot now = Now();
  if (now.design == committed_.design) return;
  const int steps = undo_.count();
  undo_.push(new Step(this, committed_, now, field, continues, false, text));
  // A typing that came to nothing was dropped: the next keystroke starts
  // a step of its own.
  typingIn_ = undo_.count() < steps ? nullptr : field;
  committed_ = std::move(now);
}

void DesignSession::EndTyping(const QObject* field) {
  // Another field may have taken over already, and its typing must go on undisturbed.
  if (typingIn_ == field) typingIn_ = nullptr;
}

// Accepts the present design without a step, so the next recorded step begins from here.
void DesignSession::Commit() {
  typingIn_ = nullptr;
  committed_ = Now();
}

void DesignSession::BringBack(const Snapshot& snapshot, bool withBelonging) {
  restoring_ = true;
  typingIn_ = nullptr;
  design_ = snapshot.design;
  if (withBelonging) {
    // Only the DesignBelonging part is assigned; the rest of recent_ keeps its present values
    // through undo and redo.
    static_cast<DesignBelonging&>(recent_) = snapshot.belonging;
    StoreRecent();
  }
  emit DesignReplaced();
  emit TitleChanged();
  // Taken after the signals, so that adjustments listeners made to the design are included and the
  // next Record does not see them as an edit.
  committed_ = Now();
  restoring_ = false;
}

void DesignSession::ReplaceWhole(const Design& design, const QString& file, const QString& name,
                                 const QString& text) {
  // Must be taken before anything changes, as it is what undo returns to.
  const Snapshot before = Now();
  restoring_ = true;
  design_ = design;
  emit DesignReplaced();
  Belongs(file, name);
  restoring_ = false;
  committed_ = Now();
  typingIn_ = nullptr;
  // Pushed last, when committed_ holds both the new design and its file. The push calls redo at
  // once, which Step ignores the first time.
  if (recording_) undo_.push(new Step(this, before, committed_, nullptr, false, true, text));
}

std::optional<QString> DesignSession::Apply(LayerCommand command) {
  const int selected = design_.Selected();
  switch (command) {
    case LayerCommand::kAdd:
      if (design_.Add()) return Tr("Add Layer");
      break;
    case LayerCommand::kRemove:
      if (design_.Remove(selected)) return Tr("Remove Layer");
      break;
    case LayerCommand::kMoveUp:
      if (design_.MoveUp(selected)) return Tr("Move Layer Up");
      break;
    case LayerCommand::kMoveDown:
      if (design_.MoveDown(selected)) return Tr("Move Layer Down");
      break;
  }
  return std::nullopt;
}

std::optional<QString> DesignSession::AddBlend(int from, int to) {
  if (!design_.AddBlend(from, to)) return std::nullopt;
  return Tr("Add Blend");
}

std::optional<QString> DesignSession::SetLayerVisible(int index, bool visible) {
  if (!design_.SetVisible(index, visible)) return std::nullopt;
  return visible ? Tr("Show Layer") : Tr("Hide Layer");
}

QString DesignSession::RenameLayer(int index, const QString& name) {
  design_.Rename(index, name.toStdString());
  return Tr("Rename Layer");
}
