#include <QApplication>
#include <QDir>
#include <QFile>

#include "browser/window/form1.h"
#include "browser/window/web_engine_setup.h"
#include "desktop/qt_translations.h"
#include "vornel_version.h"

int main(int argc, char* argv[]) {
  vornel::browser::PrepareWebEngineProcess();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vornelnav"));
  QApplication::setApplicationVersion(QString::fromLatin1(vornel::kVersion));
  // The installed desktop entry, whose icon and name the desktop shows for the window.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vornel.vornelnav"));
  vornel::desktop::InstallQtJapaneseTranslations();
  vornel::browser::LoadBrowserResources();

  // The "dic" folder beside the program is searched first for dictionaries.
  const QString folder = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("dic"));
  auto* window = new vornel::browser::Form1(QFile::encodeName(folder).toStdString());
  window->show();
  const int exitCode = QApplication::exec();
  // The window closed last is deleted here, so that its page goes before the web engine.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return exitCode;
}
