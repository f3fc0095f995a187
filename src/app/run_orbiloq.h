#pragma once

#include <string>

// The whole run: build the window, restore its settings from configPath,
// run it until it is closed, store the settings back. Returns the exit code.
int RunOrbiloq(const std::string& configPath);
