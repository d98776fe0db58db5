// One QApplication, and so one Chromium, for every test of the browser window.
#include <gtest/gtest.h>

#include <QApplication>
#include <vector>

#include "browser/window/web_engine_setup.h"

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  vornel::browser::PrepareWebEngineProcess();
  // Chromium takes the application's arguments after --webEngineArgs as its switches. The
  // test host ねこ (xn--28j8b) is this machine, so that an address of international
  // characters opens without a network.
  char webEngineArgs[] = "--webEngineArgs";
  char hostRules[] = "--host-resolver-rules=MAP xn--28j8b 127.0.0.1";
  std::vector<char*> arguments(argv, argv + argc);
  arguments.push_back(webEngineArgs);
  arguments.push_back(hostRules);
  int argumentCount = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  QApplication application(argumentCount, arguments.data());
  // Tests close windows freely; the process ends when the tests are done.
  QApplication::setQuitOnLastWindowClosed(false);
  vornel::browser::LoadBrowserResources();
  const int result = RUN_ALL_TESTS();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return result;
}
