#include "print/print_ui.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

#include "print/report.h"

namespace {

// The preview's own action texts, translated as the preview translates them.
QString PreviewText(const char* text) {
  return QCoreApplication::translate("QPrintPreviewDialog", text);
}

class Desktop : public PrintUi {
 public:
  void Preview(QWidget* parent, const Report& report,
               const std::function<void(QWidget*)>& print) override {
    QPrinter printer(QPrinter::HighResolution);
    Report::SetUpPreviewPage(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    // The lambdas here hold `report` and `print` by reference, which is enough because exec
    // returns before this function does.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter* target) { report.Print(*target); });
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    SetUpPreview(dialog, screen, [&dialog, &print] { print(&dialog); });
    dialog.exec();
  }

  bool ConfirmPrint(QWidget* parent, QPrinter& printer, int pageCount) override {
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pageCount);
    return dialog.exec() == QDialog::Accepted;
  }
};

}  // namespace

void SetUpPreview(QPrintPreviewDialog& dialog, const QScreen* screen,
                  const std::function<void()>& print) {
  dialog.setWindowTitle(QCoreApplication::translate("Orbiloq", "Report"));
  QToolBar* bar = dialog.findChild<QToolBar*>();
  for (QAction* action : dialog.findChildren<QAction*>()) {
    const QString text = action->text();
    if (text == PreviewText("Print")) {
      // Always the system's print dialog, never the preview's own PDF
      // export, which it falls back to when no printer is installed.
      QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
      QObject::connect(action, &QAction::triggered, &dialog, [&dialog, print] {
        print();
        dialog.accept();
      });
      action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
    } else if (text == PreviewText("Export to PDF") || text == PreviewText("Page setup")) {
      // The page is the report's; the paper is chosen in the print dialog.
      action->setVisible(false);
    }
  }
  if (bar) {
    QAction* cancel = bar->addAction(QCoreApplication::translate("Orbiloq", "Cancel"));
    cancel->setObjectName(QStringLiteral("cancelAction"));
    QObject::connect(cancel, &QAction::triggered, &dialog, &QDialog::reject);
  }
  // The whole page at first, as the Fit Page button the preview shows
  // pressed promises; the zoom follows the window's size until the user
  // zooms.
  if (QPrintPreviewWidget* view = dialog.findChild<QPrintPreviewWidget*>()) view->fitInView();
  if (screen) dialog.resize(screen->availableGeometry().size() * 4 / 5);
}

PrintUi& DesktopPrintUi() {
  static Desktop ui;
  return ui;
}
