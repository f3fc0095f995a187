#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <optional>

#include "export/plotter_options.h"

class QCommandLineParser;

// The command line's options for plotters and laser cutters.
class PlotterArgs {
 public:
  PlotterArgs();
  const QList<QCommandLineOption>& Options() const { return options_; }

  // The options given, checked against their bounds and against the format
  // of the file (`format`: nothing when it takes none of them). A message
  // in `error` and nothing when something does not fit.
  std::optional<PlotterOptions> Read(const QCommandLineParser& parser,
                                     std::optional<PlotterFormat> format, QString* error) const;

 private:
  QList<QCommandLineOption> options_;
};
