#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QUrl>

#include "browser/window/browser_view.h"
#include "browser/window/form1.h"
#include "browser/window/nav_command_line.h"
#include "browser/window/web_engine_setup.h"
#include "desktop/qt_translations.h"
#include "vornel_version.h"

namespace {

using vornel::browser::NavCommandLine;

int FailWith(const std::string& error) {
  std::fprintf(stderr, "vornelnav: %s\n詳しくは 'vornelnav --help' を実行してください。\n",
               error.c_str());
  return 2;
}

std::vector<std::string> ArgumentsOf(const QStringList& arguments) {
  std::vector<std::string> result;
  for (const QString& argument : arguments) result.push_back(argument.toStdString());
  return result;
}

}  // namespace

int main(int argc, char* argv[]) {
  // --help and --version are answered before anything graphical starts, so that they work
  // without a display.
  const NavCommandLine early = vornel::browser::ParseNavCommandLine({argv, argv + argc});
  if (early.action == NavCommandLine::Action::ShowHelp) {
    std::fputs(vornel::browser::NavHelpText().c_str(), stdout);
    return 0;
  }
  if (early.action == NavCommandLine::Action::ShowVersion) {
    std::printf("vornelnav %s\n", vornel::kVersion);
    return 0;
  }

  vornel::browser::PrepareWebEngineProcess();
  // Kept alive for the application, which holds on to them.
  std::vector<std::string> arguments = vornel::browser::WebEngineArguments({argv, argv + argc});
  std::vector<char*> argumentPointers;
  for (std::string& argument : arguments) argumentPointers.push_back(argument.data());
  int argumentCount = static_cast<int>(argumentPointers.size());
  argumentPointers.push_back(nullptr);
  QApplication application(argumentCount, argumentPointers.data());
  QApplication::setApplicationName(QStringLiteral("vornelnav"));
  QApplication::setApplicationVersion(QString::fromLatin1(vornel::kVersion));
  // The installed desktop entry, whose icon and name the desktop shows for the window.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vornel.vornelnav"));

  // Read again without the options Qt took for itself (-platform, -display...).
  const NavCommandLine commandLine =
      vornel::browser::ParseNavCommandLine(ArgumentsOf(QCoreApplication::arguments()));
  QUrl address;
  if (commandLine.action == NavCommandLine::Action::Fail) {
    return FailWith(commandLine.error);
  }
  if (!commandLine.address.empty()) {
    // As the address box reads it, but a file named relative to the current folder opens too.
    address = QUrl::fromUserInput(QString::fromStdString(commandLine.address), QDir::currentPath());
    if (!address.isValid()) {
      return FailWith("開けないアドレスです: " + commandLine.address);
    }
  }

  vornel::desktop::InstallQtJapaneseTranslations();
  vornel::browser::LoadBrowserResources();

  // The "dic" folder beside the program is searched first for dictionaries.
  const QString folder = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("dic"));
  auto* window = new vornel::browser::Form1(QFile::encodeName(folder).toStdString());
  if (!address.isEmpty()) {
    window->webBrowser()->setUrl(address);
  }
  window->show();
  const int exitCode = QApplication::exec();
  // The window closed last is deleted here, so that its page goes before the web engine.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return exitCode;
}
