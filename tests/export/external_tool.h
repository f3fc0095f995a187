#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include "image_decode.h"
#include "run_tool.h"
#include "test_files.h"

// The programs someone else wrote that read our files back (rsvg-convert,
// xmllint, hp2xx, ezdxf through Python) for the export tests; ToolOutput
// runs them.

// Debian's ezdxf lives with the system's Python, whatever "python3" is first.
inline QString SystemPython() {
  return QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// SVG text as rsvg-convert draws it (`options` before the file's name),
// read back by libpng; not ok, with the reason in *err, when either fails.
inline DecodedPng DrawnByRsvg(const std::string& svg, QString* err, const QStringList& options = {}) {
  QTemporaryDir dir;
  const QString path = dir.filePath("plot.svg");
  if (!WriteAll(path, QByteArray::fromStdString(svg))) {
    *err = "cannot write " + path;
    return {};
  }
  const std::optional<QByteArray> png = ToolOutput("rsvg-convert", QStringList{"--format", "png"} + options + QStringList{path}, err);
  if (!png) return {};
  DecodedPng image = DecodePng(*png);
  if (!image.ok) *err = "rsvg-convert wrote no PNG that libpng reads";
  return image;
}
