#pragma once

#include <QString>
#include <string>
#include <vector>

#include "toolkit/error_text.h"  // DesignErrorText, for a design file that was refused

// The corrections made while reading a design file, said once.
QString DesignCorrectionsText(const QString& path, const std::vector<std::string>& corrections);
