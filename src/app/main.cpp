#include <QApplication>

#include "app/orbiloq.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  Orbiloq window;
  window.CenterOnScreen();
  window.show();
  app.exec();
  return 0;
}
