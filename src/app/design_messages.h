#pragma once

#include <QString>

#include "export/design_document.h"

// The user's text for a design file that was refused, naming the file.
QString DesignErrorText(const QString& path, const DesignReadError& error);

// The corrections made while reading a design file, said once.
QString DesignCorrectionsText(const QString& path, const std::vector<std::string>& corrections);
