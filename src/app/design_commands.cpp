#include "app/design_commands.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QUrl>

#include "export/design_document.h"
#include "toolkit/command_ui.h"
#include "toolkit/error_text.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Orbiloq", text); }

}  // namespace

std::optional<QString> AskDesignToOpen(QWidget* parent, CommandUi& ui) {
  return ui.ChooseOpenFile(parent, Tr("Open Design"), Tr("Designs (*.orbiloq *.svg);;All files (*)"));
}

std::optional<QString> AskDesignSaveName(QWidget* parent, CommandUi& ui, DesignSession& session) {
  const QList<SaveFileType> types{
      {Tr("Orbiloq design"), QLatin1String(kDesignExtension.data(), kDesignExtension.size())}};
  SuggestSave(ui, session);
  const std::optional<SaveAnswer> answer = ui.ChooseSaveFile(parent, Tr("Save Design"), types);
  if (!answer) return std::nullopt;
  session.RememberSaveFolder(answer->path);
  return FinalSaveName(*answer, types);
}

void SuggestSave(CommandUi& ui, const DesignSession& session) {
  ui.SetSuggestion(session.SuggestedFolder(), session.SuggestedName(), session.LastSaveFolder());
}

QString DroppedDesign(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && IsDesignFile(url.toLocalFile())) return url.toLocalFile();
  return {};
}

QString NoPlotText(const Design& design) {
  // Past the cap the count is the reason, not the memory.
  return CountPlotPoints(design).total > kMaxPlotPoints ? TooManyPointsText(design)
                                                        : Tr("Not enough memory for this plot.\n"
                                                             "Lower Value P or Width, or make the window smaller.");
}
