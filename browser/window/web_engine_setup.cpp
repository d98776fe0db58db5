#include "browser/window/web_engine_setup.h"

#include <unistd.h>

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

void LoadBrowserResources() {
  InitBrowserResources();
}

}  // namespace vornel::browser
