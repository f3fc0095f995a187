#pragma once

#include <QString>
#include <optional>

#include "app/design_session.h"
#include "plot/design.h"

class CommandUi;
class QMimeData;
class QWidget;

// What the window's design file commands ask and say, through `ui`; the
// session does the work.

// The design File > Open opens; none when the user cancelled.
std::optional<QString> AskDesignToOpen(QWidget* parent, CommandUi& ui);
// The name Save As writes to (".orbiloq" appended when typed without any
// extension), the session's name and folder offered and the folder chosen
// remembered; none when the user cancelled.
std::optional<QString> AskDesignSaveName(QWidget* parent, CommandUi& ui, DesignSession& session);
// What the next save selector suggests: the design's name and folder, or
// the plot's name, and the folder of the last save.
void SuggestSave(CommandUi& ui, const DesignSession& session);
// The first local design file among dropped data; empty for none.
QString DroppedDesign(const QMimeData* data);
// Why a plot could not be made: past the point cap the count, else the
// memory.
QString NoPlotText(const Design& design);
