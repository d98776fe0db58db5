// Shows the browser with its user guide converted through a sample dictionary and saves a
// picture of the screen around it: nav_screenshot REPO_DIR OUTPUT.png (under an X server,
// e.g. Xvfb).

#include <cstdio>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "browser/engine/convert_command.h"
#include "browser/window/browser_view.h"
#include "browser/window/form1.h"
#include "browser/window/web_engine_setup.h"

int main(int argc, char* argv[]) {
  vornel::browser::PrepareWebEngineProcess();
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: nav_screenshot REPO_DIR OUTPUT.png\n");
    return 2;
  }
  vornel::browser::LoadBrowserResources();
  // The picture shows the window as a first start does, whatever the user's settings hold.
  QTemporaryDir settingsFolder;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
  const std::filesystem::path repo = argv[1];
  const QString output = QString::fromLocal8Bit(argv[2]);

  // A window deletes itself when closed, as quitting does to every window.
  auto& window = *new vornel::browser::Form1(repo / "dic");
  window.resize(760, 520);
  window.show();
  auto* list = window.findChild<QListWidget*>(QStringLiteral("File1"));
  auto* status = window.findChild<QLabel*>(QStringLiteral("lbStatus"));
  const auto found = list->findItems(QStringLiteral("hiragana-katakana.dic"), Qt::MatchExactly);
  if (!found.isEmpty()) list->setCurrentItem(found.first());

  int exitCode = 1;
  const QString converted = QString::fromUtf16(vornel::browser::kStatusConverted.data(),
                                               vornel::browser::kStatusConverted.size());
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (status->text() != converted) return;
    poll.stop();
    // Lets the converted page paint before the picture is taken.
    QTimer::singleShot(1000, [&] {
      const QRect frame = window.frameGeometry();
      const QString crop = QStringLiteral("%1x%2+%3+%4")
                               .arg(frame.width())
                               .arg(frame.height())
                               .arg(frame.x())
                               .arg(frame.y());
      exitCode = QProcess::execute(QStringLiteral("import"),
                                   {QStringLiteral("-window"), QStringLiteral("root"),
                                    QStringLiteral("-crop"), crop, output});
      QApplication::quit();
    });
  });
  bool convertStarted = false;
  QObject::connect(window.webBrowser(), &QWebEngineView::loadFinished, [&](bool) {
    if (convertStarted || window.webBrowser()->url() != vornel::browser::Form1::HomePage()) {
      return;
    }
    convertStarted = true;
    window.findChild<QAction*>(QStringLiteral("mnuReplace"))->trigger();
    poll.start(100);
  });
  window.findChild<QAction*>(QStringLiteral("mnuHome"))->trigger();
  QTimer::singleShot(30000, [] {
    std::fprintf(stderr, "nav_screenshot: the page was not converted in time\n");
    QApplication::exit(1);
  });
  return QApplication::exec() == 0 ? exitCode : 1;
}
