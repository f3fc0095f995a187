#pragma once

#include <QString>

#include "base/error.h"

class Design;

// The user's text for each error of the core: the one place where codes
// become words, in the translation context "Orbiloq".

// How a picture too large is made smaller, in the words of where it is
// said: the window's Zoom to Fit, or the command line's --fit, not given
// yet or given too large.
enum class FitAdvice { kZoomToFit, kAddFit, kSmallerFit };

// What went wrong, without the lead line: "The curve has coordinates that
// are not finite numbers.", the system's own text for an errno, ...
QString ErrorReason(const Error& error, FitAdvice advice = FitAdvice::kZoomToFit);

// A failed save as the box says it: "Plot has not been saved", a line break
// and the reason; an unknown format is said alone. Given the file's path,
// a failure of the system names it.
QString SaveFailureText(const Error& error, FitAdvice advice = FitAdvice::kZoomToFit,
                        const QString& path = QString());
// The same for a design document, which is no plot: "Design has not been
// saved".
QString DesignSaveFailureText(const Error& error, const QString& path = QString());

// A design whose visible layers hold more points than one plot may
// (kMaxPlotPoints): the count against the limit, and what to lower.
QString TooManyPointsText(const Design& design);
// "Plot has not been saved" alone: the user cancelled.
QString NotSavedText();

// A failed print: "Plot has not been printed", a line break and the reason.
QString PrintFailureText(const Error& error);

// A failed copy: "Plot has not been copied", a line break and the reason.
QString CopyFailureText(const Error& error);

// A design file that was refused, as every place that reads one says it:
// "The design file "path" was not read.", a line break and the reason.
QString DesignErrorText(const QString& path, const Error& error);
