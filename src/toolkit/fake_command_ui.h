#pragma once

#include <QStringList>

#include "toolkit/command_ui.h"

// Answers the save selector as a user would have, and records what the
// commands asked and said.
struct FakeCommandUi : CommandUi {
  std::optional<SaveAnswer> answer;  // nothing: the user cancels
  int selectorRuns = 0;
  QString title;
  QList<SaveFileType> types;
  QString suggested;  // "folder|name" the last selector was given
  QString lastFolder;  // the folder of the last save it was given
  QStringList messages;
  // What the size and pen dialog answers; nothing: the user cancels.
  std::optional<PlotterOptions> plotterAnswer = PlotterOptions();
  int plotterRuns = 0;
  std::optional<PlotterFormat> plotterFormat;
  // What the window's measure said of the answer, while the dialog was up;
  // nothing where it offered none.
  std::optional<PlotMotion> plotterMotion;
  Error plotterMotionError;  // why there is no motion

  // The user types `typed` into `folder` with the type `typeIndex` selected.
  void Type(const QString& folder, const QString& typed, int typeIndex = 0) {
    answer = SaveAnswer{folder + QLatin1Char('/') + typed, typed, typeIndex};
  }

  std::optional<SaveAnswer> ChooseSaveFile(QWidget*, const QString& t,
                                           const QList<SaveFileType>& list) override {
    ++selectorRuns;
    title = t;
    types = list;
    suggested = SuggestedFolder() + QLatin1Char('|') + SuggestedName();
    lastFolder = LastFolder();
    return answer;
  }
  void Exclaim(QWidget*, const QString& text) override { messages << text; }
  std::optional<PlotterOptions> ChoosePlotterOptions(QWidget*, const PlotterTakes& format,
                                                     const PlotterOptionsDialog::Measure& measure) override {
    plotterMotion.reset();
    plotterMotionError = Error();
    if (measure) {
      const Result<PlotMotion> m = measure(plotterAnswer.value_or(PlotterOptions()));
      if (m) plotterMotion = *m;
      plotterMotionError = m.GetError();
    }
    ++plotterRuns;
    plotterFormat = format.format;
    return plotterAnswer;
  }

  // The animation dialog: offered what, answered with what (nothing: OK
  // on what was offered), or cancelled.
  std::optional<AnimationChoice> animationOffered;
  bool animationSizeable = false;
  std::optional<AnimationChoice> animationAnswer;
  bool animationCancels = false;
  std::optional<AnimationChoice> ChooseAnimation(QWidget*, const AnimationChoice& initial, bool sizeable) override {
    animationOffered = initial;
    animationSizeable = sizeable;
    if (animationCancels) return std::nullopt;
    return animationAnswer ? *animationAnswer : initial;
  }

  // Each report as "done/total"; the user stops at the report of `stopAt`.
  QStringList progress;
  int stopAt = -1;
  int progressEnds = 0;
  bool Progress(QWidget*, const QString&, int done, int total) override {
    progress << QStringLiteral("%1/%2").arg(done).arg(total);
    return done != stopAt;
  }
  void EndProgress() override { ++progressEnds; }

  std::optional<QString> openAnswer;  // nothing: the user cancels
  int openRuns = 0;
  std::optional<QString> ChooseOpenFile(QWidget*, const QString&, const QString&) override {
    ++openRuns;
    return openAnswer;
  }
};
