/*
 * Starts the program. It parses the command line and answers help, version or an error on the
 * console; otherwise it runs the converter window modally on the current directory and opens a
 * named file once the event loop runs.
 */
#include "converter/window/converter_app.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "converter/window/app_icon.h"
#include "converter/window/converter_dialog.h"
#include "converter/window/desktop_services.h"
#include "converter/window/pad_command_line.h"
#include "vornel_version.h"

namespace vornel::converter {

int ConverterApp::Run(const QStringList& arguments) {
  QApplication::setWindowIcon(VornelpadIcon());
  std::error_code error;
  std::filesystem::path startDirectory = std::filesystem::current_path(error);
  // A current directory that cannot be read falls back to "." so that the dictionary search still
  // has a place to start.
  if (error) startDirectory = ".";
  std::vector<std::string> words;
  for (const QString& argument : arguments) words.push_back(argument.toStdString());
  const PadCommandLine line = ParsePadCommandLine(words);
  switch (line.action) {
    case PadCommandLine::Action::Help:
      return PrintInLocale(stdout, PadHelpText()) ? 0 : 1;
    case PadCommandLine::Action::Version:
      return PrintInLocale(stdout, PadVersionText(kVersion, kLicense)) ? 0 : 1;
    case PadCommandLine::Action::Error:
      PrintInLocale(stderr, line.error);
      return 2;
    case PadCommandLine::Action::Run:
      break;
  }
  SystemDesktopServices desktop;
  ConverterDialog dialog(startDirectory, desktop);
  if (!line.file.empty()) {
    // Once the window shows, so that an error box has the window to stand on.
    const QString file = QString::fromStdString(line.file);
    // A 0 ms timer fires once exec() has started the event loop; dialog is its context and
    // outlives it, so the captured reference stays valid.
    QTimer::singleShot(0, &dialog, [&dialog, file] { dialog.OpenFile(file); });
  }
  dialog.exec();
  return 0;
}

}  // namespace vornel::converter
