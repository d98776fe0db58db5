#include <QApplication>

#include "converter/window/converter_app.h"
#include "desktop/qt_translations.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vornelpad"));
  // The installed desktop entry, whose icon and name the desktop shows for the window.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vornel.vornelpad"));
  vornel::desktop::InstallQtJapaneseTranslations();
  return vornel::converter::ConverterApp().Run(QApplication::arguments());
}
