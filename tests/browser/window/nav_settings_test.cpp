// What a window keeps across starts, how it starts, and what it tells assistive technology.
#include <gtest/gtest.h>

#include <utility>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include "browser/window/browser_view.h"
#include "browser/window/find_bar.h"
#include "tests/browser/window/loopback_server.h"
#include "tests/browser/window/nav_test_support.h"
#include "vornel_version.h"

namespace vornel::test_support {
namespace {

// Each test gets a dictionary c.dic before it opens a window, so the dictionary list has an entry.
class NavSettingsTest : public ::testing::Test, public NavFixture {
 protected:
  void SetUp() override { writeDictionary("c.dic", "cat dog\r\n"); }

  void closeWindow() {
    window->close();
    // Waits until the QPointer turns null, that is until the window object is destroyed and not
    // merely hidden, so the next openWindow starts only after the old window is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kWaitMs));
  }
};

TEST_F(NavSettingsTest, SizeZoomAndConvertOnLoadSurviveARestart) {
  openWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
  // The first start opens at a size one can read a page in.
  EXPECT_GE(window->width(), 640);
  EXPECT_GE(window->height(), 480);

  window->resize(700, 500);
  window->move(30, 40);
  // The size is waited for because the platform applies a resize asynchronously; the position is
  // read back rather than taken as (30, 40), since the platform may place the window elsewhere.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(700, 500); }, kWaitMs));
  const QPoint position = window->pos();
  // Two zoom steps from the default 1.0 must come back as 1.25 after the restart.
  menuAction("mnuZoomIn")->trigger();
  menuAction("mnuZoomIn")->trigger();
  menuAction("mnuConvertOnLoad")->trigger();
  closeWindow();

  openWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
  EXPECT_EQ(window->size(), QSize(700, 500));
  EXPECT_EQ(window->pos(), position);
  EXPECT_DOUBLE_EQ(window->webBrowser()->zoomFactor(), 1.25);
  EXPECT_TRUE(menuAction("mnuConvertOnLoad")->isChecked());
  // The settings are on disk, not only in this process.
  QSettings settings("vornel", "vornelnav");
  settings.sync();
  EXPECT_TRUE(QFile::exists(settings.fileName())) << settings.fileName().toStdString();
  EXPECT_DOUBLE_EQ(settings.value("page/zoom").toDouble(), 1.25);
  EXPECT_TRUE(settings.value("convert/onLoad").toBool());
}

TEST_F(NavSettingsTest, UnreadableSettingsGiveTheDefaults) {
  {
    QSettings settings("vornel", "vornelnav");
    settings.setValue("page/zoom", "large");
    settings.setValue("window/geometry", QByteArray("not a geometry"));
    settings.setValue("window/size", "wide");
    settings.setValue("convert/onLoad", "perhaps");
  }
  openWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
  EXPECT_DOUBLE_EQ(window->webBrowser()->zoomFactor(), 1.0);
  EXPECT_FALSE(menuAction("mnuConvertOnLoad")->isChecked());
  EXPECT_GE(window->width(), 640);

  // A zoom of 40 is readable but beyond what the window accepts; the next start shows 5.0, so the
  // value is clamped rather than replaced by the default.
  QSettings("vornel", "vornelnav").setValue("page/zoom", 40.0);
  closeWindow();
  openWindow();
  EXPECT_DOUBLE_EQ(window->webBrowser()->zoomFactor(), 5.0);
}

// Every control is in the window's accessibility tree with a name of its own; the status
// line's name says what it is, not what it shows.
TEST_F(NavSettingsTest, TheAccessibilityTreeNamesEveryControl) {
  openWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
  menuAction("mnuFind")->trigger();  // the find bar's controls too

  QSet<QObject*> inTree;
  const std::function<void(QAccessibleInterface*, int)> visit = [&](QAccessibleInterface* node,
                                                                    int depth) {
    // The depth bound of 8 stops the walk on a deep or looping tree; a missing child is skipped.
    if (node == nullptr || depth > 8) return;
    inTree.insert(node->object());
    for (int i = 0; i < node->childCount(); ++i) visit(node->child(i), depth + 1);
  };
  visit(QAccessible::queryAccessibleInterface(window.data()), 0);

  browser::FindBar* findBar = window->findChild<browser::FindBar*>("FindBar");
  ASSERT_NE(findBar, nullptr);
  const QList<std::pair<QWidget*, QString>> controls = {
      {file1(), "辞書"},
      // Where the address is typed; the combo box's own name on Linux is its text.
      {combo1()->lineEdit(), "アドレス"},
      {combo1()->view(), "アドレスの一覧"},
      {window->webBrowser(), "ページ"},
      {lbStatus(), "状態"},
      {window->menuBar(), "メニュー"},
      {findBar, "ページ内検索"},
      {findBar->findChild<QWidget*>("FindText"), "検索する文字列"},
      {findBar->findChild<QWidget*>("FindResult"), "検索結果"},
      {findBar->findChild<QWidget*>("FindClose"), "検索を閉じる"},
  };
  // Each control must be reachable from the window's root, not merely have an interface of its
  // own, and must carry exactly the expected name.
  for (const auto& [control, name] : controls) {
    ASSERT_NE(control, nullptr) << name.toStdString();
    EXPECT_TRUE(inTree.contains(control)) << name.toStdString();
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(node, nullptr) << name.toStdString();
    EXPECT_EQ(node->text(QAccessible::Name), name);
  }
  // For the two menus any non-empty name will do.
  for (const char* menu : {"mnuTools", "mnuHelp"}) {
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(window->findChild<QMenu*>(menu))
                     ->text(QAccessible::Name)
                     .isEmpty())
        << menu;
  }
  // With a leading space in the text, Value must read "完了" trimmed while Name stays "状態".
  lbStatus()->setText(" 完了");
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(lbStatus());
  EXPECT_EQ(status->role(), QAccessible::StatusBar);
  EXPECT_EQ(status->text(QAccessible::Name), "状態");
  EXPECT_EQ(status->text(QAccessible::Value), "完了");
}

TEST_F(NavSettingsTest, TheEnginesOwnPagesSpeakJapanese) {
  QUrl closed;
  {
    // The server is destroyed at the end of this scope, so its address names a loopback port
    // nothing listens on; the load fails and leaves the engine's own error page.
    LoopbackServer gone;
    closed = gone.url("/");
  }
  openWindow();
  QSignalSpy loaded(window->webBrowser(), &QWebEngineView::loadFinished);
  window->webBrowser()->setUrl(closed);
  ASSERT_TRUE(loaded.wait(kWaitMs));
  EXPECT_FALSE(loaded.last().value(0).toBool());
  QString text;
  // Polled because the error page's text can arrive after loadFinished; its Japanese heading shows
  // the engine runs with Japanese as its language.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        text = RunScript(page(), "document.body ? document.body.innerText : ''").toString();
        return text.contains("このサイトにアクセスできません");
      },
      kWaitMs))
      << text.toStdString();
}

TEST(VornelnavProgram, OpensTheAddressOnItsCommandLineAndAnswersVersion) {
  QProcess version;
  // Runs the built program as a child process; --version must print "vornelnav", the version and a
  // newline, and exit with 0.
  version.start(VORNELNAV_PATH, {"--version"});
  ASSERT_TRUE(version.waitForFinished(kWaitMs));
  EXPECT_EQ(version.exitCode(), 0);
  EXPECT_EQ(version.readAllStandardOutput(), "vornelnav " + QByteArray(kVersion) + "\n");

  LoopbackServer server;
  server.serve("/start.html", "<body>start</body>");
  QSignalSpy requested(&server, &LoopbackServer::requested);
  QTemporaryDir home;
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the child run without a display.
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  // Its settings go to a folder of the test's own.
  environment.insert("XDG_CONFIG_HOME", home.path());
  program.setProcessEnvironment(environment);
  program.start(VORNELNAV_PATH, {server.url("/start.html").toString()});
  ASSERT_TRUE(program.waitForStarted(kWaitMs));
  // Success is the server seeing a request for /start.html, which shows the command-line address
  // was opened; the page's finished load is not awaited.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (const QList<QVariant>& request : requested) {
          if (request.value(0).toString() == "/start.html") return true;
        }
        return false;
      },
      kWaitMs));
  program.terminate();
  // terminate asks the program to end; kill follows only if it has not ended within kWaitMs.
  if (!program.waitForFinished(kWaitMs)) program.kill();
}

}  // namespace
}  // namespace vornel::test_support
