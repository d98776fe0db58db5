#include "converter/window/converter_app.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "converter/window/app_icon.h"
#include "converter/window/converter_dialog.h"
#include "converter/window/desktop_services.h"

namespace vornel::converter {

int ConverterApp::Run(const QStringList& arguments) {
  QApplication::setWindowIcon(VornelpadIcon());
  std::error_code error;
  std::filesystem::path startDirectory = std::filesystem::current_path(error);
  if (error) startDirectory = ".";
  SystemDesktopServices desktop;
  ConverterDialog dialog(startDirectory, desktop);
  if (arguments.size() > 1) {
    // Once the window shows, so that an error box has the window to stand on.
    const QString file = arguments.at(1);
    QTimer::singleShot(0, &dialog, [&dialog, file] { dialog.OpenFile(file); });
  }
  dialog.exec();
  return 0;
}

}  // namespace vornel::converter
