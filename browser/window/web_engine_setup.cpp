#include "browser/window/web_engine_setup.h"

#include <unistd.h>

#include <algorithm>

#include <QCoreApplication>
#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitBrowserResources() {
  Q_INIT_RESOURCE(vornelnav);
}

namespace vornel::browser {

void ConfigureChromiumSandbox(bool runningAsRoot) {
  if (runningAsRoot) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
}

void PrepareWebEngineProcess() {
  ConfigureChromiumSandbox(geteuid() == 0);
  // WebEngine shares its OpenGL context with the widgets; it must be asked for up front.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

std::vector<std::string> WebEngineArguments(std::vector<std::string> arguments,
                                            const std::vector<std::string>& extraSwitches) {
  const std::string marker = "--webEngineArgs";
  const auto engineSwitches = std::find(arguments.begin(), arguments.end(), marker);
  // A language the user gave the engine is left as it is.
  const bool languageGiven = std::any_of(engineSwitches, arguments.end(),
                                         [](const auto& s) { return s.rfind("--lang=", 0) == 0; });
  if (engineSwitches == arguments.end()) arguments.push_back(marker);
  if (!languageGiven) arguments.push_back("--lang=ja");
  arguments.insert(arguments.end(), extraSwitches.begin(), extraSwitches.end());
  return arguments;
}

void LoadBrowserResources() {
  InitBrowserResources();
}

}  // namespace vornel::browser
