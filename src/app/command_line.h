#pragma once

// Orbiloq without its window: --help, --version, and --export FILE, which
// writes the plot of the stored settings (or the defaults), changed by the
// options given, to FILE by its extension. Runs without a display and never
// writes the settings file. Messages go to standard error, one line each.
// Returns the exit code: 0 when done, 1 when the file was not written, 2 for
// a command line that cannot be used.
int RunCommandLine(int& argc, char** argv);
