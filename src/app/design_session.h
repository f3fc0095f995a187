#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <optional>
#include <string>

#include "app/recent_designs.h"
#include "base/error.h"
#include "plot/design.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"

// Whether a design file is a picture (an SVG that carries its design), and
// whether a file opens as a design at all (that, or a .orbiloq document).
bool IsSvgFile(const QString& path);
bool IsDesignFile(const QString& path);

// Where a session is restored from.
struct SessionFiles {
  // The settings file; empty: none, and no design file beside it either.
  std::string settings;
  // Asked for by name: used as it is or not at all.
  bool settingsNamed = false;
  // A design file asked for by name, used as it is or not at all in place
  // of the one beside the settings; empty: that one.
  QString design;
};

// Whoever shows the inputs the settings file keeps, which are the selected
// layer's: the window's panel, or the command line's record.
struct SessionInputs {
  // The settings in either direction (settings/settings_file.h); once read,
  // the inputs are the selected layer's.
  SerializeSettingsFunction serialize;
  // The inputs as the settings file keeps them, once read (the panel's, or
  // the record the command line read into).
  std::function<SettingsRecord()> read;
  // A design file was read in place of the design, and with `keptInputs`
  // the inputs read from the settings file were put on its selected layer,
  // its repeat and track kept: whoever shows the inputs shows its selected
  // layer.
  std::function<void(bool keptInputs)> designRead;
};

// What a restore could not use, for the caller to say in its own words.
struct RestoreReport {
  enum class Refused {
    kNothing,
    kSettingsMissing,  // the settings file asked for is no regular file
    kSettings,         // the settings file asked for did not load: settingsError
    kDesign,           // the design file asked for was refused: designError
  };
  // A file asked for by name that could not be used; nothing after it was read.
  Refused refused = Refused::kNothing;
  Error settingsError;  // the settings file did not load; the inputs stay as they were
  QString designError;  // the design file refused, naming it
  QString corrections;  // what reading the design file corrected, naming it
};

// One design being worked on, by the window or by the command line: the
// design, the undo steps that change it, the file it belongs to, the recent
// designs and the folder of the last save (kept in the recent file beside
// the settings, which only the session writes), New, Open, Save As, and the
// title's state. It shows nothing: failures and corrections go out through
// Message.
class DesignSession : public QObject {
  Q_OBJECT

 public:
  explicit DesignSession(QObject* parent = nullptr);
  ~DesignSession() override;

  const Design& GetDesign() const { return design_; }
  // The design to change in place; Record makes the change a step.
  Design& EditDesign() { return design_; }

  // The settings file (read through `inputs`) and the design beside it, or
  // the files asked for by name. The settings file, when read, has the last
  // word on the selected layer of the design beside it, not on a design
  // asked for by name; a stored file that does not load leaves the inputs
  // as they were, and a design file that is refused leaves the design.
  RestoreReport Restore(const SessionFiles& files, const SessionInputs& inputs);
  // Writes the settings (through `serialize`) and the design beside them,
  // making their folder; failures are not reported. No path: nothing.
  void Store(const std::string& settingsPath, const SerializeSettingsFunction& serialize) const;

  // Where the recent designs, the open design's file and the folder of the
  // last save are kept; read now, written on every change. Empty: kept
  // nowhere.
  void SetRecentFile(const std::string& path);
  const RecentDesigns& Recent() const { return recent_; }
  // Open Recent emptied; the open design keeps its file.
  void ClearRecent();
  // The file the design belongs to, where Save writes; empty for none.
  const QString& DesignFile() const { return recent_.openFile; }
  // The folder of the last save, empty when none is known or it is gone.
  QString LastSaveFolder() const;
  // The folder of `savedPath`, chosen in a save selector, is where the next
  // one opens, in this run and the next.
  void RememberSaveFolder(const QString& savedPath);

  // Each says its failures through Message and leaves the session untouched
  // when it fails; each is one step that undo takes back, file and all.
  // New: the default design, belonging to no file.
  void New();
  // A ready-made design (plot/design_presets.h) in place of the open one,
  // belonging to no file, as New; the step is named `text`.
  void UsePreset(const Design& design, const QString& text);
  // A .orbiloq document or an SVG Orbiloq wrote; the design then belongs to
  // that file (an SVG: to none, its name shown), and the file goes first in
  // the recent designs.
  bool Open(const QString& path);
  // Writes the design to `path`, which it then belongs to.
  bool SaveAs(const QString& path);

  // The layer commands, on the selected layer; each returns the name of
  // its step ("Add Layer"), or none when the design refused it. The caller
  // shows the layers and records the step.
  enum class LayerCommand { kAdd, kRemove, kMoveUp, kMoveDown };
  std::optional<QString> Apply(LayerCommand command);
  // Layer > Blend: a blend of `from` and `to` above the selected layer
  // (Design::AddBlend), "Add Blend"; none when the design refused it.
  std::optional<QString> AddBlend(int from, int to);
  // "Show Layer" or "Hide Layer"; none when the layer is already so.
  std::optional<QString> SetLayerVisible(int index, bool visible);
  // A blank name is refused and the old one kept; the step is "Rename Layer"
  // either way.
  QString RenameLayer(int index, const QString& name);

  // What the next save selector suggests: the design's name and the folder
  // of its file, or the plot's name and no folder.
  QString SuggestedFolder() const;
  QString SuggestedName() const;
  // Family, P and Q of the selected layer ("epitrochoid-5-12").
  QString PlotName() const;

  // The title: the program's name, after the name of the design's file when
  // it has one, with "[*]" where the modified mark goes; and whether the
  // design differs from the file's (one of no file: from the new design).
  QString Title() const;
  bool Modified() const;

  // Every change to the design is a step here: an input (typing into one
  // field is one step until it ends or another input changes), a layer
  // command, Open and New.
  QUndoStack& UndoStack() { return undo_; }
  // Steps are recorded from now on, starting from the design as it stands.
  void StartRecording();
  bool Recording() const { return recording_; }
  // Pushes a step `text` when the design differs from the last one seen;
  // `field` is the field being typed into, if any, whose typing joins one
  // step until EndTyping, and is no step once it comes back to where it
  // began.
  void Record(const QObject* field, const QString& text);
  void EndTyping(const QObject* field);
  // The design as it stands is where the next step starts, without a step
  // of its own (a layer selected); typing ends.
  void Commit();

 signals:
  // The design was replaced whole (Open, New, a step undone or redone):
  // whoever shows it shows it anew and rebuilds.
  void DesignReplaced();
  void RecentChanged();
  void TitleChanged();
  // A failure or a correction the user is to be told of.
  void Message(const QString& text);

 private:
  // The design as the undo stack last saw it, and what a step brings back.
  struct Snapshot {
    Design design;
    DesignBelonging belonging;
  };
  class Step;

  Snapshot Now() const;
  void BringBack(const Snapshot& snapshot, bool withBelonging);
  // Open and New: `design` in place of the open one, belonging to `file`
  // (shown as `name`); one step `text` brings back the one before, file
  // and all.
  void ReplaceWhole(const Design& design, const QString& file, const QString& name, const QString& text);
  // The design now belongs to `file` (shown as `name`), saved as it stands.
  void Belongs(const QString& file, const QString& name);
  void StoreRecent();

  Design design_;
  std::string recentFile_;
  RecentDesigns recent_;
  QUndoStack undo_;
  Snapshot committed_;
  bool recording_ = false;
  bool restoring_ = false;
  const QObject* typingIn_ = nullptr;  // a field whose typing still merges
};
