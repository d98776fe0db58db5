// What a conversion changed: the replacement counts and the changes window.

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <tuple>

#include "converter/window/changes_presenter.h"
#include "converter/window/changes_view.h"
#include "converter/window/converter_status_bar.h"
#include "converter/window/text_pane.h"
#include "converter_dialog_fixture.h"

namespace vornel::converter::testing {
namespace {

// (line, key, value, count) of each pair that replaced anything.
using PairCount = std::tuple<int, QString, QString, int>;

// The window's statistics: "12行: 「か」→「カ」 5 回" lines.
std::vector<PairCount> WindowCounts(const QLabel& label) {
  // Matches only per-pair lines; the total line in the same tooltip fails the pattern and is
  // dropped.
  static const QRegularExpression line(QStringLiteral("^(\\d+)行: 「(.*)」→「(.*)」 (\\d+) 回$"));
  std::vector<PairCount> counts;
  // The per-pair counts are read from the label's tooltip, not from its shorter text.
  for (const QString& text : label.toolTip().split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch match = line.match(text);
    if (match.hasMatch()) {
      counts.emplace_back(match.captured(1).toInt(), match.captured(2), match.captured(3),
                          match.captured(4).toInt());
    }
  }
  return counts;
}

// The command line's statistics, in either of its languages:
// FILE:LINE: "KEY" -> "VALUE": COUNT, or FILE:LINE: 「KEY」→「VALUE」 COUNT 回.
std::vector<PairCount> CommandLineCounts(const QString& errorOutput) {
  static const QRegularExpression english(
      QStringLiteral("^.*:(\\d+): \"(.*)\" -> \"(.*)\": (\\d+)$"));
  static const QRegularExpression japanese(
      QStringLiteral("^.*:(\\d+): 「(.*)」→「(.*)」 (\\d+) 回$"));
  std::vector<PairCount> counts;
  for (const QString& text : errorOutput.split(QLatin1Char('\n'))) {
    // The English form is tried first, then the Japanese one; lines that match neither are
    // skipped.
    QRegularExpressionMatch match = english.match(text);
    if (!match.hasMatch()) match = japanese.match(text);
    if (match.hasMatch()) {
      counts.emplace_back(match.captured(1).toInt(), match.captured(2), match.captured(3),
                          match.captured(4).toInt());
    }
  }
  return counts;
}

// The texts a side of the changes window shows highlighted, in order (keys hold no line
// break, so no change runs over one).
QStringList Highlighted(const QPlainTextEdit& side) {
  QStringList texts;
  for (QTextBlock block = side.document()->begin(); block.isValid(); block = block.next()) {
    // Only ranges with a background brush count; each is cut from its own block, since a change
    // never crosses a line.
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
      if (range.format.hasProperty(QTextFormat::BackgroundBrush)) {
        texts << block.text().mid(range.start, range.length);
      }
    }
  }
  return texts;
}

class ChangesViewTest : public ConverterDialogTest {
 protected:
  // The status bar's part that tells the counts.
  const QLabel& StatusCounts() {
    // Finds the part by its object name anywhere below the status bar.
    const auto* label =
        window().statusBar().findChild<QLabel*>(QStringLiteral("IDC_STATUS_COUNTS"));
    EXPECT_NE(label, nullptr);
    return *label;
  }

  ChangesView& ShownView() {
    // Checking the toggle shows the changes view, which is fetched only after that.
    window().actions().showChanges->setChecked(true);
    ChangesView* view = window().changes().view();
    EXPECT_NE(view, nullptr);
    return *view;
  }
};

TEST_F(ChangesViewTest, PerPairCountsEqualTheCommandLineStatistics) {
  // A comment and a pair that never matches keep line numbers apart from pair numbers; the
  // fourth pair replaces what the first and third put in.
  WriteDictionary("kana",
                  "# kana\n"
                  "か\tカ\n"
                  "ぬ\tヌ\n"
                  "な\tナ\n"
                  "カナ\t仮名\n"
                  "a\tb\n");
  // Forward: か→カ and な→ナ put in カナ, which the fourth pair turns into 仮名, and a→b covers the a's.
  const std::string text = "かなかなaかa";
  WriteFile("input.txt", text);
  OpenWindow();
  const struct {
    const char* name;
    QAction* command;
    QStringList arguments;
  } cases[] = {
      {"forward", window().actions().convert, {}},
      {"reverse", window().actions().reverseConvert, {QStringLiteral("--reverse")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reverse case starts from text in the values' script, so the values are found and turned
    // back into keys from the last pair up.
    window().sourcePane().setText(c.command == window().actions().convert ? text : "カナ仮名bナ");
    // The command line reads the same text as the pane, rewritten for each case.
    WriteFile("input.txt", window().sourcePane().text());
    c.command->trigger();
    const std::vector<PairCount> shown = WindowCounts(StatusCounts());
    EXPECT_FALSE(shown.empty());

    QProcess cli;
    // The C locale reads and writes UTF-8, as the window does.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    cli.setProcessEnvironment(environment);
    // The dictionary path below is relative to the test's root, where WriteDictionary stores files
    // under dic/.
    cli.setWorkingDirectory(QString::fromStdString(root().string()));
    cli.start(QStringLiteral(VORNEL_CLI_PATH),
              QStringList{QStringLiteral("--stats")} + c.arguments +
                  QStringList{QStringLiteral("dic/kana.dic"), QStringLiteral("input.txt")});
    // Waits up to 10 seconds for the binary to finish.
    ASSERT_TRUE(cli.waitForFinished(10000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromStdString(window().resultPane().text()),
              QString::fromUtf8(cli.readAllStandardOutput()));
    // With --stats the command line prints its counts to standard error; the window's per-pair
    // lines must equal them in order and in every field.
    EXPECT_EQ(shown, CommandLineCounts(QString::fromUtf8(cli.readAllStandardError())));
  }
}

TEST_F(ChangesViewTest, SelectionConversionTellsItsCounts) {
  WriteDictionary("d", "a\tb\n");
  OpenWindow();
  // Selection conversion searches values, so each b in the selection turns back into a.
  window().sourcePane().setText("bbxb");
  window().sourcePane().selectAll();
  window().actions().convertSelection->trigger();
  EXPECT_EQ(window().sourcePane().text(), "aaxa");
  // Three b's replaced give a total of 3, with the a→b pair listed with its count.
  EXPECT_EQ(StatusCounts().text(), QStringLiteral("合計 3 回置きかえました: 「a」→「b」 3 回"));
}

TEST_F(ChangesViewTest, HighlightsExactlyTheReplacedSpansOnBothSides) {
  // In "a value with a part replaced again", a→xy turns "ya" into "yxy" and y→z then gives "zxz",
  // so the whole source is one change; an empty value highlights the source side and nothing on
  // the result side.
  const struct {
    const char* name;
    const char* dictionary;
    std::string source;
    QStringList replaced;   // on the source side
    QStringList replacing;  // on the result side
  } cases[] = {
      {"plain pairs", "か\tカ\nな\tナ\n", "かなもじ\r\nかんじ", {"かな", "か"}, {"カナ", "カ"}},
      {"replaced again by a later pair", "a\tb\nb\tc\n", "xaybz", {"a", "b"}, {"c", "c"}},
      {"a later key across a value and untouched text", "a\tx\nxy\tZ\n", "ayb", {"ay"}, {"Z"}},
      {"a value with a part replaced again", "a\txy\ny\tz\n", "ya", {"ya"}, {"zxz"}},
      {"an empty value", "-\t\n", "a-b", {"-"}, {}},
      {"changes on both sides of a line break", "x\tX\n", "ax\r\nxb", {"x", "x"}, {"X", "X"}},
      {"nothing matches", "q\tQ\n", "abc", {}, {}},
  };
  // Every dictionary is written before the window opens, so all of them appear in its list; each
  // case then selects its own by the same index.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QStringLiteral("d%1").arg(n++);
    WriteDictionary(name.toStdString(), c.dictionary);
  }
  OpenWindow();
  ChangesView& view = ShownView();
  n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SelectDictionary(QStringLiteral("d%1").arg(n++));
    window().sourcePane().setText(c.source);
    window().actions().convert->trigger();
    // Both sides show the panes' texts as they stand after the conversion.
    EXPECT_EQ(view.sourceSide().toPlainText(), window().sourcePane().toPlainText());
    EXPECT_EQ(view.resultSide().toPlainText(), window().resultPane().toPlainText());
    EXPECT_EQ(Highlighted(view.sourceSide()), c.replaced);
    EXPECT_EQ(Highlighted(view.resultSide()), c.replacing);
  }
}

TEST_F(ChangesViewTest, ShowsTheLastConversionWhenOpenedAndClosesWithItsToggle) {
  WriteDictionary("d", "a\tb\n");
  OpenWindow();
  window().sourcePane().setText("xa");
  window().actions().convert->trigger();
  // A view opened after a conversion must still show that conversion's changes.
  ChangesView& view = ShownView();
  EXPECT_TRUE(view.isVisible());
  EXPECT_EQ(Highlighted(view.resultSide()), QStringList{QStringLiteral("b")});

  // Closing the view directly unchecks the toggle, and the toggle then shows and hides the view.
  view.close();
  EXPECT_FALSE(window().actions().showChanges->isChecked());
  window().actions().showChanges->setChecked(true);
  EXPECT_TRUE(view.isVisible());
  window().actions().showChanges->setChecked(false);
  EXPECT_FALSE(view.isVisible());
}

TEST_F(ChangesViewTest, BothSidesScrollTogether) {
  WriteDictionary("d", "a\tlonger\n");
  std::string source;
  // 400 short lines give enough height to scroll; each a becomes "longer", so the result's lines
  // are wider while the number of lines stays the same.
  for (int line = 0; line < 400; ++line) source += "line a " + std::to_string(line) + "\r\n";
  OpenWindow();
  ChangesView& view = ShownView();
  window().sourcePane().setText(source);
  window().actions().convert->trigger();
  const auto topLine = [](const QPlainTextEdit& side) {
    // The block under the viewport's top left corner is the first visible line.
    return side.cursorForPosition(QPoint(0, 0)).block().blockNumber();
  };
  view.sourceSide().verticalScrollBar()->setValue(150);
  EXPECT_EQ(topLine(view.sourceSide()), 150);
  EXPECT_EQ(topLine(view.resultSide()), 150);
  // Scrolling the result side moves the source side too, so the link works in both directions.
  view.resultSide().verticalScrollBar()->setValue(30);
  EXPECT_EQ(topLine(view.sourceSide()), 30);
}

}  // namespace
}  // namespace vornel::converter::testing
