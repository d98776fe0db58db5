#include <QApplication>

#include "converter/window/converter_app.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vornelpad"));
  return vornel::converter::ConverterApp().Run(QApplication::arguments());
}
