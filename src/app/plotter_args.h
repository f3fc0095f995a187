#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "export/plotter_options.h"

class QCommandLineParser;

struct PlotterOptionRow;

// The command line's options for plotters and laser cutters, one for each
// row of the option table that has one.
class PlotterArgs {
 public:
  PlotterArgs();
  const QList<QCommandLineOption>& Options() const { return options_; }

  // The options given, checked against their bounds and against what the
  // file's format takes (`format`: nothing when it takes none of them);
  // UsageError (app/option_values.h) when something does not fit.
  PlotterOptions Read(const QCommandLineParser& parser, const std::optional<PlotterTakes>& format) const;

 private:
  QList<QCommandLineOption> options_;
  std::vector<const PlotterOptionRow*> rows_;  // each option's row
};
