#pragma once

#include <QDialog>

// A dialog beside the window whose inputs act as they change, with no
// answer to give: Enter in a field ends the typing there and presses no
// button (a plain dialog would press its first button, opening a colour's
// menu or adding an arm), a focused button takes Enter as it takes Space,
// and no button is drawn as the default.
class LiveDialog : public QDialog {
  Q_OBJECT

 public:
  using QDialog::QDialog;
  void setVisible(bool visible) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
