#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "base/error.h"

// The file the open design belongs to; an undo of Open or New brings it
// back with the design.
struct DesignBelonging {
  QString openFile;    // empty: the design belongs to no file
  QString openName;    // the name the title shows (the file's name)
  std::string savedText;  // the document as openFile holds it
};

// What the design session keeps of design files between runs, in the
// recent file beside the settings file (settings/recent_file.h): the
// designs opened or saved last, newest first, the file the open design
// belongs to with the document as last saved there, so that the next start
// shows the same name and knows whether it has changed since, and the
// folder of the last save.
struct RecentDesigns : DesignBelonging {
  static constexpr int kMax = 8;
  QStringList paths;
  QString saveFolder;  // written on its own, by WriteSaveFolder

  // `path` first, once; at most kMax.
  void Add(const QString& path);
};

// A missing or damaged file gives an empty list: it only helps.
RecentDesigns ReadRecentDesigns(const std::string& path);
// Writes the designs' members only; the file's others (the save folder, a
// later version's) stay as they are.
Error WriteRecentDesigns(const std::string& path, const RecentDesigns& recent);
