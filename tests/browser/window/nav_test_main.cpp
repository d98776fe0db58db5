// One QApplication, and so one Chromium, for every test of the browser window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "browser/window/web_engine_setup.h"

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  vornel::browser::PrepareWebEngineProcess();
  // The engine's switches as the program gives them. The test host ねこ (xn--28j8b) is
  // this machine, so that an address of international characters opens without a network.
  std::vector<std::string> arguments = vornel::browser::WebEngineArguments(
      {argv, argv + argc}, {"--host-resolver-rules=MAP xn--28j8b 127.0.0.1"});
  std::vector<char*> argumentPointers;
  for (std::string& argument : arguments) argumentPointers.push_back(argument.data());
  int argumentCount = static_cast<int>(argumentPointers.size());
  argumentPointers.push_back(nullptr);
  QApplication application(argumentCount, argumentPointers.data());
  // The windows keep their settings in a folder of the tests' own, never the user's.
  QTemporaryDir settingsFolder;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
  // Tests close windows freely; the process ends when the tests are done.
  QApplication::setQuitOnLastWindowClosed(false);
  vornel::browser::LoadBrowserResources();
  const int result = RUN_ALL_TESTS();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return result;
}
