/*
 * Allocates and frees a painter's working memory.
 */
#include "paint/raster/workspace.h"

#include "paint/buffer_painter.h"

PaintWorkspace::PaintWorkspace() : work_(std::make_unique<raster::Workspace>()) {}
// Deleting the workspace needs its complete type, included above.
PaintWorkspace::~PaintWorkspace() = default;
