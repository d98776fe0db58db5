// One QApplication, and so one Chromium, for every test of the browser window.
#include <gtest/gtest.h>

#include <QApplication>

#include "browser/window/web_engine_setup.h"

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  vornel::browser::PrepareWebEngineProcess();
  QApplication application(argc, argv);
  // Tests close windows freely; the process ends when the tests are done.
  QApplication::setQuitOnLastWindowClosed(false);
  vornel::browser::LoadBrowserResources();
  const int result = RUN_ALL_TESTS();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return result;
}
