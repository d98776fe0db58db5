#include <QApplication>
#include <QDir>

#include "browser/window/form1.h"
#include "browser/window/web_engine_setup.h"

int main(int argc, char* argv[]) {
  vornel::browser::PrepareWebEngineProcess();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vornelnav"));
  QApplication::setApplicationVersion(QStringLiteral(VORNEL_VERSION));
  vornel::browser::LoadBrowserResources();

  // The dictionaries are those of the "dic" folder beside the program.
  const QString folder = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("dic"));
  auto* window = new vornel::browser::Form1(folder.toStdString());
  window->show();
  const int exitCode = QApplication::exec();
  // The window closed last is deleted here, so that its page goes before the web engine.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return exitCode;
}
