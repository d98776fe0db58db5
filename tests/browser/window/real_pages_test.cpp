// Convert on pages as people meet them: a long page whose clock ticks while it converts, and a
// saved documentation page converted with a dictionary of common words.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "tests/browser/window/loopback_server.h"
#include "tests/browser/window/nav_test_support.h"

namespace vornel::test_support {
namespace {

class RealPagesTest : public ::testing::Test, public NavFixture {};

TEST_F(RealPagesTest, ALongPageWhoseClockTicksConvertsAndKeepsTheClock) {
  writeDictionary("animals.dic", "cat dog\r\nbird fish\r\n");
  openWindow();
  // 1.5 MB of paragraphs with a clock at the top that the page sets every 10 ms.
  QString html = QStringLiteral(
      "<!DOCTYPE html><body><p id=\"line\">cat time: <span id=\"clock\">0</span></p>\n");
  for (int i = 0; html.size() < 1500000; ++i) {
    html += QStringLiteral("<p class=\"row\">row %1 with a cat and a bird</p>\n").arg(i);
  }
  html += QStringLiteral(
      "<script>window.ticks = 0; const clock = document.getElementById('clock');"
      "clock.kept = true; window.timer = setInterval(() => {"
      " clock.textContent = String(++window.ticks); }, 10);</script></body>");
  LoopbackServer server;
  server.serve("/clock.html", html);
  ASSERT_TRUE(load(server.url("/clock.html")));
  const int ticksBefore = RunScript(page(), "window.ticks").toInt();

  EXPECT_EQ(convertWith("animals.dic", 6 * kWaitMs), ConvertedStatus())
      << lbStatus()->toolTip().toStdString();
  RunScript(page(), "clearInterval(window.timer); true");
  // The clock kept ticking through the Convert, and shows the page's last tick.
  EXPECT_GT(RunScript(page(), "window.ticks").toInt(), ticksBefore);
  EXPECT_TRUE(RunScript(page(),
                        "const c = document.getElementById('clock');"
                        "c.kept === true && c.textContent === String(window.ticks)")
                  .toBool());
  EXPECT_EQ(RunScript(page(), "document.getElementById('line').firstChild.data").toString(),
            "dog time: ");
  EXPECT_FALSE(RunScript(page(), "document.body.innerHTML.includes('cat')").toBool());
  EXPECT_EQ(RunScript(page(), "document.querySelectorAll('p.row').length").toInt(),
            RunScript(page(),
                      "document.querySelectorAll('p.row:last-of-type').length + "
                      "Number(document.querySelector('p.row:last-of-type')"
                      ".textContent.split(' ')[1])")
                .toInt());
}

// Converts html as `vornel --browser-rules` does, with the dictionary file.
QString ConvertedByTheCommandLine(const std::filesystem::path& dictionary, const QString& html,
                                  const std::filesystem::path& folder) {
  const std::filesystem::path input = folder / "body.html";
  QFile file(QString::fromStdString(input.string()));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(html.toUtf8());
  file.close();
  QProcess vornel;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LC_ALL", "C.UTF-8");
  vornel.setProcessEnvironment(environment);
  vornel.start(VORNEL_CLI_PATH, {"--browser-rules", QString::fromStdString(dictionary.string()),
                                 QString::fromStdString(input.string())});
  EXPECT_TRUE(vornel.waitForFinished(kWaitMs));
  EXPECT_EQ(vornel.exitCode(), 0) << vornel.readAllStandardError().toStdString();
  return QString::fromUtf8(vornel.readAllStandardOutput());
}

TEST_F(RealPagesTest, ACommonWordDictionaryKeepsTheElementsItDoesNotChangeWithTheirListeners) {
  // Common words change text all over the page; "and" also changes the class of the brand link
  // ("brand"), and "language" the class of the code elements: these are made anew.
  writeDictionary("common.dic",
                  "the その\r\nand と\r\nof の\r\nis は\r\nwith で\r\nthat あの\r\nyou あなた\r\n"
                  "this この\r\nlanguage 言語\r\n");
  openWindow();
  QFile fixture(VORNEL_SOURCE_DIR "/tests/browser/window/fixtures/documentation_page.html");
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  LoopbackServer server;
  server.serve("/guide.html", QString::fromUtf8(fixture.readAll()));
  ASSERT_TRUE(load(server.url("/guide.html")));
  ASSERT_EQ(RunScript(page(), "window.constructed").toInt(), 1);
  const QString read = BodiesOf(page()).value(0);
  // The reader typed into the form and chose an answer; every element is marked.
  RunScript(page(),
            "document.getElementById('q').value = 'typed words';"
            "document.getElementById('comment').value = 'the comment';"
            "document.getElementById('useful-yes').checked = true;"
            "for (const e of document.body.querySelectorAll('*')) e.kept = true; true");
  const int elements = RunScript(page(), "document.body.querySelectorAll('*').length").toInt();

  EXPECT_EQ(convertWith("common.dic"), ConvertedStatus()) << lbStatus()->toolTip().toStdString();
  EXPECT_EQ(BodiesOf(page()).value(0),
            ConvertedByTheCommandLine(folder.path() / "dic" / "common.dic", read, folder.path()));
  // Only the link, the two code elements and the three spans of the first are new.
  EXPECT_EQ(RunScript(page(),
                      "Array.from(document.body.querySelectorAll('*'))"
                      ".filter(e => e.kept).length")
                .toInt(),
            elements - 6)
      << RunScript(page(),
                   "Array.from(document.body.querySelectorAll('*')).filter(e => !e.kept)"
                   ".map(e => e.outerHTML.slice(0, 60)).join(' | ')")
             .toString()
             .toStdString();
  EXPECT_EQ(RunScript(page(), "window.constructed").toInt(), 1);
  EXPECT_EQ(RunScript(page(), "document.getElementById('q').value").toString(), "typed words");
  EXPECT_EQ(RunScript(page(), "document.getElementById('comment').value").toString(),
            "the comment");
  EXPECT_TRUE(RunScript(page(), "document.getElementById('useful-yes').checked").toBool());
  // Every listener still hears its event.
  EXPECT_EQ(RunScript(page(),
                      "window.heard = 0; for (const e of document.querySelectorAll('[data-hear]'))"
                      " e.dispatchEvent(new Event(e.dataset.hear)); window.heard")
                .toInt(),
            RunScript(page(), "document.querySelectorAll('[data-hear]').length").toInt());
}

}  // namespace
}  // namespace vornel::test_support
