// The browser window itself: controls, menu, address box, new windows, layout, lifetime.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include "browser/engine/apply_pairs.h"
#include "browser/window/address_text.h"
#include "browser/window/browser_view.h"
#include "browser/window/web_engine_setup.h"
#include "tests/browser/window/loopback_server.h"
#include "tests/browser/window/nav_test_support.h"
#include "vornel_version.h"

namespace vornel::test_support {
namespace {

// Each test starts with three dictionaries whose names differ in case, plus one file that is not a
// dictionary. Most tests rely on c.dic turning cat into dog.
class Form1Test : public ::testing::Test, public NavFixture {
 protected:
  void SetUp() override {
    writeDictionary("c.dic", "cat dog\r\n");
    writeDictionary("B.DIC", "bird fish\r\n");
    writeDictionary("a.dic", "a ab\r\n");
    // notes.txt must stay out of the list: only the three .dic names are expected below.
    folder.Write("dic/notes.txt", "not a dictionary");
  }
};

TEST_F(Form1Test, OpensWithItsControlsMenuAndTheFirstDictionarySelected) {
  // WindowCount is process-wide, so a window left over from an earlier test would shift every
  // count that follows.
  ASSERT_EQ(browser::Form1::WindowCount(), 0);
  openWindow();
  EXPECT_EQ(browser::Form1::WindowCount(), 1);
  EXPECT_EQ(window->windowTitle(), "Vornelnav");
  EXPECT_FALSE(window->windowIcon().isNull());
  EXPECT_EQ(combo1()->currentText(), "Combo1");
  EXPECT_EQ(lbStatus()->text(), "Label1");

  QStringList listed;
  for (int i = 0; i < file1()->count(); ++i) listed << file1()->item(i)->text();
  // The order ignores case, which puts B.DIC between a.dic and c.dic.
  EXPECT_EQ(listed, (QStringList{"a.dic", "B.DIC", "c.dic"}));
  EXPECT_EQ(file1()->currentRow(), 0);

  QStringList menu;
  for (QAction* action : window->menuBar()->actions()) menu << action->text();
  EXPECT_EQ(menu, (QStringList{"戻る(&B)", "進む(&F)", "中止(&S)", "更新(&R)", "ホーム(&H)",
                               "変換(&R)", "ツール(&T)", "ヘルプ(&H)"}));
  EXPECT_EQ(menuAction("mnuVer")->text(), "バージョン情報(&V)");

  // The first window of the process goes to about:blank, which then shows in the address box.
  EXPECT_TRUE(QTest::qWaitFor([&] { return combo1()->currentText() == "about:blank"; }, kWaitMs));
  // Status messages carry a leading space, as the stop message checked further down does.
  EXPECT_TRUE(lbStatus()->text().startsWith(' ')) << lbStatus()->text().toStdString();
}

// Enter adds the typed text to the list every time, even when it is already there. The address box
// then shows the full address that was loaded, scheme included.
TEST_F(Form1Test, EnterNavigatesAndAddsTheAddressAgainEachTime) {
  LoopbackServer server;
  server.serve("/page.html", "<body>page</body>");
  openWindow();
  // Typed without a scheme, as a user would.
  const QString typed = server.url("/page.html").toString().mid(QString("http://").size());
  for (int time = 1; time <= 2; ++time) {
    // A new spy each round, so wait() only sees this round's loadFinished.
    QSignalSpy loaded(window->webBrowser(), &QWebEngineView::loadFinished);
    combo1()->setEditText(typed);
    QTest::keyClick(combo1(), Qt::Key_Return);
    ASSERT_TRUE(loaded.wait(kWaitMs));
    EXPECT_EQ(combo1()->count(), time);
  }
  EXPECT_EQ(combo1()->itemText(0), typed);
  EXPECT_EQ(combo1()->itemText(1), typed);
  EXPECT_EQ(window->webBrowser()->url(), server.url("/page.html"));
  EXPECT_EQ(combo1()->currentText(), server.url("/page.html").toString());
}

// Down moves the box from item 0 to item 1, which navigates. Choosing an existing item adds no new
// one, so the count stays 2.
TEST_F(Form1Test, ChoosingAnAddressFromTheListNavigates) {
  LoopbackServer server;
  server.serve("/one.html", "<body>one</body>");
  server.serve("/two.html", "<body>two</body>");
  openWindow();
  combo1()->addItem(server.url("/one.html").toString());
  combo1()->addItem(server.url("/two.html").toString());
  combo1()->setCurrentIndex(0);
  QSignalSpy loaded(window->webBrowser(), &QWebEngineView::loadFinished);
  combo1()->setFocus();
  QTest::keyClick(combo1(), Qt::Key_Down);
  ASSERT_TRUE(loaded.wait(kWaitMs));
  EXPECT_EQ(window->webBrowser()->url(), server.url("/two.html"));
  EXPECT_EQ(combo1()->count(), 2);
}

TEST_F(Form1Test, MenuCommandsNavigateAndIgnoreNothingToGoTo) {
  LoopbackServer server;
  server.serve("/one.html", "<body>one</body>");
  server.serve("/two.html", "<body>two</body>");
  openWindow();
  // With no history yet, these must do nothing that stops the loads below from working.
  menuAction("mnuBack")->trigger();
  menuAction("mnuForward")->trigger();
  ASSERT_TRUE(load(server.url("/one.html")));
  ASSERT_TRUE(load(server.url("/two.html")));

  // One spy serves every step: each wait() returns on the next loadFinished, so the steps run one
  // load at a time.
  QSignalSpy loaded(window->webBrowser(), &QWebEngineView::loadFinished);
  menuAction("mnuBack")->trigger();
  ASSERT_TRUE(loaded.wait(kWaitMs));
  EXPECT_EQ(combo1()->currentText(), server.url("/one.html").toString());
  menuAction("mnuForward")->trigger();
  ASSERT_TRUE(loaded.wait(kWaitMs));
  EXPECT_EQ(combo1()->currentText(), server.url("/two.html").toString());
  menuAction("mnuRefresh")->trigger();
  ASSERT_TRUE(loaded.wait(kWaitMs));
  menuAction("mnuHome")->trigger();
  ASSERT_TRUE(loaded.wait(kWaitMs));
  EXPECT_EQ(combo1()->currentText(), browser::Form1::HomePage().toString());
  EXPECT_TRUE(RunScript(page(), "document.title").toString().contains("Vornelnav"));
  // Triggered with no load running; the test only needs it to return.
  menuAction("mnuStop")->trigger();
}

// /never.png is held, so the page's text shows while its load is still unfinished; Stop then ends
// that load.
TEST_F(Form1Test, StoppingAPartlyLoadedPageSaysSoNotThatItFailed) {
  LoopbackServer server;
  server.serve("/slow.html", "<body><p>shown</p><img src=\"/never.png\"></body>");
  server.hold("/never.png");
  openWindow();
  window->webBrowser()->setUrl(server.url("/slow.html"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return BodiesOf(page()).join("").contains("shown"); }, kWaitMs));
  QSignalSpy loaded(window->webBrowser(), &QWebEngineView::loadFinished);
  menuAction("mnuStop")->trigger();
  // loadFinished may already have fired inside trigger(), so the count is checked before waiting.
  ASSERT_TRUE(loaded.count() > 0 || loaded.wait(kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return status() == " 読み込みを中止しました"; }, kWaitMs))
      << status().toStdString();
  EXPECT_EQ(combo1()->currentText(), server.url("/slow.html").toString());
}

TEST_F(Form1Test, AnAddressOfInternationalCharactersShowsAsTypedAndOpensEncoded) {
  LoopbackServer server;
  server.serve("/page.html", "<body>neko</body>");
  openWindow();
  // The tests map the host ねこ (xn--28j8b) to this machine.
  const QString typed = QStringLiteral("http://ねこ:%1/page.html").arg(server.url("/").port());
  QSignalSpy loaded(window->webBrowser(), &QWebEngineView::loadFinished);
  combo1()->setEditText(typed);
  QTest::keyClick(combo1(), Qt::Key_Return);
  ASSERT_TRUE(loaded.wait(kWaitMs));
  // The page gets the encoded host while the address box keeps the Unicode form that was typed.
  EXPECT_EQ(window->webBrowser()->url().host(QUrl::FullyEncoded), "xn--28j8b");
  EXPECT_EQ(BodiesOf(page()), QStringList{"neko"});
  EXPECT_EQ(combo1()->currentText(), typed);
}

// Only the host is turned from its encoded form into Unicode. The same label in the path or query
// stays as it is, and addresses without such a host pass through unchanged.
TEST(AddressText, ShowsAnInternationalHostInUnicodeAndTheRestAsItIs) {
  const struct {
    const char* url;
    QString shown;
  } cases[] = {
      {"http://xn--28j8b/", QStringLiteral("http://ねこ/")},
      {"https://user@xn--28j8b.xn--wgv71a:8080/a?q=xn--28j8b",
       QStringLiteral("https://user@ねこ.日本:8080/a?q=xn--28j8b")},
      {"http://example.com/xn--28j8b", "http://example.com/xn--28j8b"},
      {"about:blank", "about:blank"},
      {"file:///tmp/a.html", "file:///tmp/a.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(browser::AddressText(QUrl(QString::fromUtf8(c.url))), c.shown) << c.url;
  }
}

TEST_F(Form1Test, AboutBoxNamesTheProgramVersionAndLicence) {
  openWindow();
  menuAction("mnuVer")->trigger();
  // Found by object name among the window's children.
  auto* about = window->findChild<QMessageBox*>("AboutBox");
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  EXPECT_TRUE(about->text().contains("Vornelnav"));
  EXPECT_TRUE(about->text().contains(QString::fromLatin1(kVersion)));
  EXPECT_TRUE(about->informativeText().contains(QString::fromLatin1(kLicense)));
  about->close();
}

TEST_F(Form1Test, APageOpeningAWindowGetsANewForm1WithItsOwnListAndStatus) {
  LoopbackServer server;
  server.serve("/opener.html", "<body>opener cat</body>");
  server.serve("/popup.html", "<body>popup cat</body>");
  openWindow();
  ASSERT_TRUE(load(server.url("/opener.html")));
  const QString openerStatus = status();

  QSignalSpy opened(window.data(), &browser::Form1::newWindowOpened);
  RunScript(page(), "window.open('/popup.html'); true");
  // The signal may come before wait() starts, hence the count check first.
  ASSERT_TRUE(opened.count() == 1 || opened.wait(kWaitMs));
  // A QPointer turns null when the window is deleted, which the close checks below wait for.
  QPointer<browser::Form1> popup = opened.first().first().value<browser::Form1*>();
  ASSERT_FALSE(popup.isNull());
  EXPECT_EQ(browser::Form1::WindowCount(), 2);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return popup->webBrowser()->url() == server.url("/popup.html"); }, kWaitMs));

  auto* popupList = popup->findChild<QListWidget*>("File1");
  auto* popupStatus = popup->findChild<QLabel*>("lbStatus");
  auto* popupCombo = popup->findChild<QComboBox*>("Combo1");
  // The new window lists the same three dictionaries and selects the first, as the first window
  // does.
  EXPECT_EQ(popupList->count(), 3);
  EXPECT_EQ(popupList->currentRow(), 0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return popupCombo->currentText() == server.url("/popup.html").toString(); }, kWaitMs));

  // Convert in the new window uses its own list and status line.
  popupList->setCurrentRow(2);  // c.dic
  popup->findChild<QAction*>("mnuReplace")->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return popupStatus->text() == ConvertedStatus(); }, kWaitMs));
  EXPECT_EQ(BodiesOf(popup->webBrowser()->page()), QStringList{"popup dog"});
  // The opener's page and status line must be untouched by the popup's Convert.
  EXPECT_EQ(BodiesOf(page()), QStringList{"opener cat"});
  EXPECT_EQ(status(), openerStatus);

  // Closing the first window leaves the page-opened one with a count of one.
  window->close();
  // Closing deletes the window; the count drops only once it is gone.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kWaitMs));
  EXPECT_EQ(browser::Form1::WindowCount(), 1);
  popup->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return popup.isNull(); }, kWaitMs));
  EXPECT_EQ(browser::Form1::WindowCount(), 0);
}

// Checks that the page, address box and status line fill the client area to its right and
// bottom edges without overlapping, and that the list keeps its width.
void ExpectFilledLayout(browser::Form1* window) {
  const QWidget* client = window->centralWidget();
  const QRect file1 = window->findChild<QListWidget*>("File1")->geometry();
  const QRect combo1 = window->findChild<QComboBox*>("Combo1")->geometry();
  const QRect page = window->webBrowser()->geometry();
  const QRect status = window->findChild<QLabel*>("lbStatus")->geometry();
  // Integer twips per pixel: at 96 dpi, 1440 / 96 = 15, so the list's 1935 twips become 129
  // pixels.
  const int twipsPerPixel = 1440 / window->logicalDpiX();

  EXPECT_EQ(page.x() + page.width(), client->width());
  EXPECT_EQ(combo1.width(), page.width());
  EXPECT_EQ(status.x() + status.width(), client->width());
  EXPECT_EQ(status.y() + status.height(), client->height());
  // The address box may touch the page's top edge, but the page and the list must end strictly
  // above the status line.
  EXPECT_LE(combo1.bottom(), page.top());
  EXPECT_LT(page.bottom(), status.top());
  EXPECT_LT(file1.bottom(), status.top());
  EXPECT_LT(file1.right(), page.left());
  EXPECT_EQ(file1.width(), 1935 / twipsPerPixel);
  EXPECT_GT(page.height(), 0);
}

TEST_F(Form1Test, LayoutFillsTheWindowAfterEveryResize) {
  openWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
  ExpectFilledLayout(window);

  for (const QSize size : {QSize(900, 700), QSize(520, 380), QSize(1200, 500)}) {
    window->resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }, kWaitMs));
    ExpectFilledLayout(window);
    // The status line spans the outer width less its 120 allowance, so adding 120 back gives the
    // outer width the layout was computed for.
    const float outerWidth = window->layout().lbStatus.width + 120;
    // With a status width of 6480, the outer width is 6600, and 6600 - 1950 - 120 gives the page
    // width of 4530.
    EXPECT_FLOAT_EQ(window->layout().webBrowser1.width, outerWidth - 1950 - 120);
    // At the design size the status bottom is 4955, and 4955 + 700 - 920 gives the list height of
    // 4735.
    EXPECT_FLOAT_EQ(window->layout().file1.height, window->layout().lbStatus.bottom() + 700 - 920);
  }

  // Far smaller than the controls allow: the window stops at its minimum size.
  window->resize(50, 50);
  // The window's minimum size keeps it wider than 50 pixels, and the layout rules must still hold
  // there.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() > 50; }, kWaitMs));
  ExpectFilledLayout(window);
}

TEST_F(Form1Test, ClosingTheWindowWhileItsDictionaryLoadsEndsCleanly) {
  std::string big;
  // 20000 lines, enough that the load spans several rounds of event processing, so the window can
  // be closed partway through.
  for (int i = 0; i < 20000; ++i) big += "key" + std::to_string(i) + " value\r\n";
  writeDictionary("big.dic", big);
  openWindow();
  ASSERT_TRUE(setHtml("<body>key1</body>"));
  file1()->setCurrentItem(file1()->findItems("big.dic", Qt::MatchExactly).first());

  // Runs from the load's first round of pending events.
  int pairsWhenClosed = -1;
  // The window is the context: if it were already gone, the lambda would not run.
  QTimer::singleShot(0, window.data(), [this, &pairsWhenClosed] {
    pairsWhenClosed = window->pairs().Count;
    window->close();
  });
  // Clicked in the menu bar, so that the menu's own event handling lies below the load.
  QMenuBar* menuBar = window->menuBar();
  // The load processes its events inside this click, so the timer has fired by the time mouseClick
  // returns.
  QTest::mouseClick(menuBar, Qt::LeftButton, {},
                    menuBar->actionGeometry(menuAction("mnuReplace")).center());
  // A count between 0 and 20000 proves the window closed mid-load, not before or after it.
  EXPECT_GT(pairsWhenClosed, 0);
  EXPECT_LT(pairsWhenClosed, 20000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kWaitMs));
  EXPECT_EQ(browser::Form1::WindowCount(), 0);

  // Another window converts as usual afterwards: the file slot was given back.
  openWindow();
  ASSERT_TRUE(setHtml("<body>cat</body>"));
  EXPECT_EQ(convertWith("c.dic"), ConvertedStatus());
}

// A second Convert issued from inside the running load is refused with the failed status. The
// first load still finishes with 3000 key lines plus cat dog, 3001 pairs.
TEST_F(Form1Test, ConvertAgainWhileTheLoadRunsIsRefusedAndTheFirstFinishes) {
  std::string big;
  for (int i = 0; i < 3000; ++i) big += "key" + std::to_string(i) + " value\r\n";
  big += "cat dog\r\n";
  writeDictionary("big.dic", big);
  openWindow();
  ASSERT_TRUE(setHtml("<body>cat</body>"));
  file1()->setCurrentItem(file1()->findItems("big.dic", Qt::MatchExactly).first());

  QString statusWhenRefused;
  QTimer::singleShot(0, window.data(), [this, &statusWhenRefused] {
    menuAction("mnuReplace")->trigger();
    statusWhenRefused = status();
  });
  // This trigger runs the load; the queued timer fires inside it, while the load is under way.
  menuAction("mnuReplace")->trigger();
  EXPECT_EQ(statusWhenRefused, FailedStatus());
  EXPECT_TRUE(QTest::qWaitFor([&] { return status() == ConvertedStatus(); }, kWaitMs));
  EXPECT_EQ(BodiesOf(page()), QStringList{"dog"});
  EXPECT_EQ(window->pairs().Count, 3001);
}

TEST_F(Form1Test, ConvertInAnotherWindowWhileALoadRunsFailsAndLeavesTheLoadAlone) {
  std::string big;
  for (int i = 0; i < 3000; ++i) big += "key" + std::to_string(i) + " value\r\n";
  big += "cat dog\r\n";
  writeDictionary("big.dic", big);
  openWindow();
  ASSERT_TRUE(setHtml("<body>cat</body>"));
  // A second window with its own fixture. Its Convert fails because the dictionary file slot is
  // shared across windows, and its page stays as it was.
  NavFixture other;
  other.writeDictionary("c.dic", "cat dog\r\n");
  other.openWindow();
  ASSERT_TRUE(other.setHtml("<body>cat</body>"));
  file1()->setCurrentItem(file1()->findItems("big.dic", Qt::MatchExactly).first());

  // The dictionary file slot is taken by this window's load.
  QTimer::singleShot(0, other.window.data(),
                     [&other] { other.menuAction("mnuReplace")->trigger(); });
  menuAction("mnuReplace")->trigger();
  EXPECT_EQ(other.status(), FailedStatus());
  EXPECT_TRUE(QTest::qWaitFor([&] { return status() == ConvertedStatus(); }, kWaitMs));
  EXPECT_EQ(BodiesOf(page()), QStringList{"dog"});
  EXPECT_EQ(window->pairs().Count, 3001);
  EXPECT_EQ(BodiesOf(other.page()), QStringList{"cat"});
}

// Two commands in a row, before the page has answered the first.
TEST_F(Form1Test, ASecondConvertWhileThePageAnswersSupersedesTheFirst) {
  openWindow();
  ASSERT_TRUE(setHtml("<body>a</body>"));
  file1()->setCurrentRow(0);  // a.dic: a becomes ab
  menuAction("mnuReplace")->trigger();
  menuAction("mnuReplace")->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return status() == ConvertedStatus(); }, kWaitMs));
  // Converted once, by the second command; a double conversion would give "abb".
  EXPECT_EQ(BodiesOf(page()), QStringList{"ab"});
}

TEST_F(Form1Test, ClosingTheWindowWhileAPageScriptIsPendingEndsCleanly) {
  openWindow();
  ASSERT_TRUE(setHtml("<body>cat</body>"));
  menuAction("mnuReplace")->trigger();
  // Deleted directly rather than closed, while the page script's answer is still due.
  delete window.data();
  EXPECT_EQ(browser::Form1::WindowCount(), 0);

  // A later window works as usual, after whatever answer was still under way.
  openWindow();
  ASSERT_TRUE(setHtml("<body>cat</body>"));
  EXPECT_EQ(convertWith("c.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"dog"});
}

// a -> b, b -> c, c -> a again and again.
std::string CyclingDictionary(int pairs) {
  // Line i is cycle[i % 3], so 31 pairs give ten full cycles and one more "a b".
  const char* const cycle[] = {"a b\r\n", "b c\r\n", "c a\r\n"};
  std::string lines;
  for (int i = 0; i < pairs; ++i) lines += cycle[i % 3];
  return lines;
}

QString LongBody() {
  // 25000 repeats of four characters: 100000 UTF-16 units.
  return QStringLiteral("abc ").repeated(25000);
}

bool ShowsConvertProgress(const QString& status) {
  // Progress reads as the converting status, a space, then a figure ending in %.
  return status.startsWith(ConvertingStatus() + ' ') && status.endsWith('%');
}

// A work that waits, reporting no progress made, until it is asked to stop: a Convert that
// stays running for as long as a test needs, however fast the pairs would be applied.
Work WaitUntilStopped(Work) {
  // The wrapped work is dropped. progress(0, 1) is polled every 5 ms, and the work returns false
  // once progress answers false.
  return [](const ProgressFn& progress) {
    while (progress(0, 1)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return false;
  };
}

class LongConvertTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    writeDictionary("long.dic", CyclingDictionary(31));
    writeDictionary("short.dic", CyclingDictionary(31));
    openWindow();
    ASSERT_TRUE(setHtml("<body>" + LongBody() + "</body>"));
  }
  void TearDown() override {
    // The wrapper is static and process-wide; clearing it here keeps it from reaching later tests
    // even when a test fails partway.
    browser::Form1::WrapWorkForTesting(nullptr);
    Form1Test::TearDown();
  }

  // Starts Convert with long.dic, its work held running on purpose, and waits until the
  // status shows it at work. Later works run as usual.
  bool StartLongConvert() {
    file1()->setCurrentItem(file1()->findItems("long.dic", Qt::MatchExactly).first());
    // Installed only around this one trigger, and cleared once progress shows, so later Converts
    // run their real work.
    browser::Form1::WrapWorkForTesting(WaitUntilStopped);
    menuAction("mnuReplace")->trigger();
    const bool running = QTest::qWaitFor([&] { return ShowsConvertProgress(status()); }, kWaitMs);
    browser::Form1::WrapWorkForTesting(nullptr);
    return running;
  }
};

// The expected body comes from applying, with ApplyPairs, the pairs the window loaded to the text
// as it was before. This holds whatever the cycling pairs do to the text.
TEST_F(LongConvertTest, ALongPageGetsTheUsualResult) {
  const QStringList before = BodiesOf(page());
  ASSERT_EQ(before.size(), 1);
  EXPECT_EQ(convertWith("short.dic"), ConvertedStatus());
  std::u16string expected = before.first().toStdU16String();
  browser::ApplyPairs(expected, window->pairs());
  EXPECT_EQ(BodiesOf(page()), QStringList{QString::fromStdU16String(expected)});
}

TEST_F(LongConvertTest, ALaterConvertStopsTheLongOneWhichNeverWrites) {
  ASSERT_TRUE(StartLongConvert()) << status().toStdString();
  // c.dic only maps cat, and the long body has none, so an unchanged body shows the held Convert
  // never wrote.
  EXPECT_EQ(convertWith("c.dic"), ConvertedStatus());
  // Only the later Convert changed the page: cat dog leaves the body as it was.
  EXPECT_EQ(BodiesOf(page()), QStringList{LongBody()});
}

TEST_F(LongConvertTest, ClosingTheWindowWhileThePairsApplyEndsCleanly) {
  ASSERT_TRUE(StartLongConvert()) << status().toStdString();
  window->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kWaitMs));
  EXPECT_EQ(browser::Form1::WindowCount(), 0);

  openWindow();
  ASSERT_TRUE(setHtml("<body>cat</body>"));
  EXPECT_EQ(convertWith("c.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"dog"});
}

// true sets the variable to "1"; false leaves it unset. Any earlier value is put back afterwards,
// with isNull telling an unset variable apart from an empty one.
TEST(ChromiumSandbox, IsTurnedOffOnlyForRoot) {
  const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
  qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  browser::ConfigureChromiumSandbox(false);
  EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
  browser::ConfigureChromiumSandbox(true);
  EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
  if (saved.isNull()) {
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  } else {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
  }
}

}  // namespace
}  // namespace vornel::test_support
