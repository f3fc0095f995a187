#pragma once

#include <QString>

// The text of Help > About: what Orbiloq is, and every library it is built
// with, each under its licence.
QString AboutText();
