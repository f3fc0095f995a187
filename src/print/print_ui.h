#pragma once

#include <functional>

class QPrintPreviewDialog;
class QPrinter;
class QScreen;
class QWidget;
class Report;

// The preview and the print dialog of a print; tests put a scripted one in
// its place, so no modal dialog opens and no printer is made before a print.
class PrintUi {
 public:
  virtual ~PrintUi() = default;
  // Shows `report` in the preview titled "Report" until the user closes it.
  // Its Print button runs `print` with the preview as the dialogs' parent,
  // after which the preview closes.
  virtual void Preview(QWidget* parent, const Report& report,
                       const std::function<void(QWidget*)>& print) = 0;
  // The system's print dialog for `printer`, offering pages 1 to
  // `pageCount`; true when the user confirmed.
  virtual bool ConfirmPrint(QWidget* parent, QPrinter& printer, int pageCount) = 0;
};

// Qt's print preview and print dialog.
PrintUi& DesktopPrintUi();

// Makes Qt's preview the report's: titled "Report", four fifths of the
// screen's work area with the page fitted in it, its Print running `print` and then closing,
// no PDF export or page set-up, and a Cancel.
void SetUpPreview(QPrintPreviewDialog& dialog, const QScreen* screen,
                  const std::function<void()>& print);
