#include "app/about.h"

#include <QCoreApplication>

// The libraries as they come from Debian: Qt, libpng, libjpeg-turbo,
// libwebp and Clipper linked as shared libraries, zlib through libpng, AGG
// as a static library, nlohmann-json as headers. Each licence as its
// package's copyright file states it.
QString AboutText() {
  return QCoreApplication::translate(
             "Orbiloq",
             "<p><b>Orbiloq %1</b></p>"
             "<p>Draws roulette curves: epicycloids, hypocycloids and the trochoids, in layers.</p>"
             "<p>It is built with these libraries, each under its own licence:</p><ul>"
             "<li>Qt %2: LGPL-3.0</li>"
             "<li>Anti-Grain Geometry (AGG) 2.4: BSD-3-Clause</li>"
             "<li>Clipper 6.4 (libpolyclipping): Boost Software License 1.0</li>"
             "<li>libpng: the libpng licence</li>"
             "<li>zlib, through libpng: the zlib licence</li>"
             "<li>libjpeg-turbo: the IJG licence, BSD-3-Clause and the zlib licence; this software is "
             "based in part on the work of the Independent JPEG Group</li>"
             "<li>libwebp: BSD-3-Clause</li>"
             "<li>nlohmann-json: MIT</li></ul>")
      .arg(QStringLiteral(ORBILOQ_VERSION), QString::fromLatin1(qVersion()));
}
