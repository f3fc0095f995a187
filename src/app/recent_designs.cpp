#include "app/recent_designs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/atomic_file.h"

void RecentDesigns::Add(const QString& path) {
  paths.removeAll(path);
  paths.prepend(path);
  while (paths.size() > kMax) paths.removeLast();
}

std::string RecentPathBeside(const std::string& settingsPath) {
  const size_t slash = settingsPath.find_last_of('/');
  const size_t dot = settingsPath.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? settingsPath.substr(0, dot) : settingsPath) + ".recent";
}

RecentDesigns ReadRecentDesigns(const std::string& path) {
  RecentDesigns recent;
  QFile file(QString::fromStdString(path));
  // A list of names is small; anything large is not ours.
  if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20)) return recent;
  const QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
  for (const QJsonValue& v : doc.value(QStringLiteral("recent")).toArray())
    if (v.isString() && !v.toString().isEmpty() && !recent.paths.contains(v.toString()) &&
        recent.paths.size() < RecentDesigns::kMax)
      recent.paths << v.toString();
  recent.openFile = doc.value(QStringLiteral("openFile")).toString();
  recent.openName = doc.value(QStringLiteral("openName")).toString();
  recent.savedText = doc.value(QStringLiteral("savedText")).toString().toStdString();
  return recent;
}

Error WriteRecentDesigns(const std::string& path, const RecentDesigns& recent) {
  QJsonObject doc;
  doc.insert(QStringLiteral("recent"), QJsonArray::fromStringList(recent.paths));
  doc.insert(QStringLiteral("openFile"), recent.openFile);
  doc.insert(QStringLiteral("openName"), recent.openName);
  doc.insert(QStringLiteral("savedText"), QString::fromStdString(recent.savedText));
  const QByteArray bytes = QJsonDocument(doc).toJson();
  return WriteFileAtomically(path, bytes.constData(), size_t(bytes.size()));
}
