#pragma once

#include <QFont>
#include <QString>
#include <optional>

#include "base/error.h"
#include "export/arms_from_svg.h"
#include "plot/track_outline.h"

// Where a path track's outline comes from: an SVG file's shape, or the
// letters of a text in a font. Either is placed as the layer draws it (its
// centre at the origin, its farthest point at `baseRadius`), so that the
// design document keeps it in plot units.

// The outer outline of the shape of an SvgSource (the first closed one, or
// the one with the id), its curves flattened to within 0.01 plot units at the Base
// Radius; or why not.
Result<TrackOutline> OutlineFromSvg(const SvgSource& source, double baseRadius);

// Each closed contour of each letter of `text` in `font` (a letter's holes
// too), from the font's own outlines; none for a text of no letters.
// Needs a QGuiApplication.
TrackOutline OutlineFromText(const QString& text, const QFont& font, double baseRadius);

// The font a family name gives: the application's font where it is empty.
QFont TrackFont(const QString& family);

// Why an SVG gave no outline, as a sentence naming the file.
QString SvgOutlineErrorText(const QString& file, const Error& error);
