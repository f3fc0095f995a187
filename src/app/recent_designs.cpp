/*
 * Keeps the list of recent designs in order and moves it, with the open design's file, name and
 * saved text, between RecentDesigns and the recent file. Paths and names are converted between
 * QString and UTF-8 on the way.
 */
#include "app/recent_designs.h"

#include "settings/recent_file.h"

void RecentDesigns::Add(const QString& path) {
  // Removed first, so that a path already listed moves to the front instead of standing there
  // twice.
  paths.removeAll(path);
  paths.prepend(path);
  while (paths.size() > kMax) paths.removeLast();
}

RecentDesigns ReadRecentDesigns(const std::string& path) {
  RecentDesigns recent;
  const RecentFile file = RecentFile::Load(path);
  for (const std::string& p : file.Texts("recent")) {
    const QString item = QString::fromStdString(p);
    // Holds the list to Add's limits whatever the file contains: a repeated path or a ninth one is
    // dropped.
    if (!item.isEmpty() && !recent.paths.contains(item) && recent.paths.size() < RecentDesigns::kMax)
      recent.paths << item;
  }
  recent.openFile = QString::fromStdString(file.Text("openFile"));
  recent.openName = QString::fromStdString(file.Text("openName"));
  recent.savedText = file.Text("savedText");
  recent.saveFolder = QString::fromStdString(ReadSaveFolder(path));
  return recent;
}

Error WriteRecentDesigns(const std::string& path, const RecentDesigns& recent) {
  return UpdateRecentFile(path, [&recent](RecentFile& file) {
    std::vector<std::string> paths;
    for (const QString& p : recent.paths) paths.push_back(p.toStdString());
    file.SetTexts("recent", paths);
    file.SetText("openFile", recent.openFile.toStdString());
    file.SetText("openName", recent.openName.toStdString());
    file.SetText("savedText", recent.savedText);
  });
}
