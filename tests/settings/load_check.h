#pragma once

#include <string>

// Loads bytes as a settings file, once from a file into a window at its
// defaults and once from memory into an altered one, and checks what must
// hold for any bytes: a failed load leaves every control and the placement
// as they were; a successful one agrees with the same load from memory, and
// storing what it loaded writes a file that loads back to the same settings.
// Files go to folder. Returns what went wrong, empty when nothing did.
std::string CheckLoad(const std::string& bytes, const std::string& folder);
