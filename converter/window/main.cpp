#include <QApplication>
#include <string>
#include <vector>

#include "converter/window/converter_app.h"
#include "converter/window/pad_command_line.h"
#include "desktop/qt_translations.h"
#include "vornel_version.h"

int main(int argc, char* argv[]) {
  using vornel::converter::PadCommandLine;
  // --help and --version print and end before any window, so they need no display.
  const PadCommandLine early =
      vornel::converter::ParsePadCommandLine(std::vector<std::string>(argv, argv + argc));
  if (early.action == PadCommandLine::Action::Help) {
    return vornel::converter::PrintInLocale(stdout, vornel::converter::PadHelpText()) ? 0 : 1;
  }
  if (early.action == PadCommandLine::Action::Version) {
    return vornel::converter::PrintInLocale(
               stdout, vornel::converter::PadVersionText(vornel::kVersion, vornel::kLicense))
               ? 0
               : 1;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vornelpad"));
  // The installed desktop entry, whose icon and name the desktop shows for the window.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vornel.vornelpad"));
  vornel::desktop::InstallQtJapaneseTranslations();
  return vornel::converter::ConverterApp().Run(QApplication::arguments());
}
