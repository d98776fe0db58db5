#include "converter/window/converter_app.h"

#include <QApplication>
#include <filesystem>
#include <system_error>

#include "converter/window/app_icon.h"
#include "converter/window/converter_dialog.h"
#include "converter/window/desktop_services.h"

namespace vornel::converter {

int ConverterApp::Run() {
  QApplication::setWindowIcon(VornelpadIcon());
  std::error_code error;
  std::filesystem::path startDirectory = std::filesystem::current_path(error);
  if (error) startDirectory = ".";
  SystemDesktopServices desktop;
  ConverterDialog dialog(startDirectory, desktop);
  dialog.exec();
  return 0;
}

}  // namespace vornel::converter
