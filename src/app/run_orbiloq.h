#pragma once

#include <QString>
#include <functional>
#include <string>

class Orbiloq;

// The whole run: build the window, restore its settings from configPath,
// run it until it is closed, store the settings back. Returns the exit code.
// With `openPath`, that design is opened once the last one is restored.
int RunOrbiloq(const std::string& configPath, const QString& openPath = QString());

// All of the run but the event loop: restores the window from configPath
// (failures said through `say`), shows it, and opens `openPath`, if any,
// once it has started.
void StartOrbiloq(Orbiloq& window, const std::string& configPath, const QString& openPath,
                  const std::function<void(const QString&)>& say);

// Restores the window from the settings file and the design file beside
// it; each failure is said once through `say`.
void RestoreSession(Orbiloq& window, const std::string& configPath,
                    const std::function<void(const QString&)>& say);
// Writes both files; failures are not reported.
void StoreSession(Orbiloq& window, const std::string& configPath);
