// New, Open, Save, Copy result, Exit, About and Home page on the real window.

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>

#include "converter/window/dialog_font.h"
#include "converter/window/text_pane.h"
#include "converter_dialog_fixture.h"
#include "vornel_version.h"

namespace vornel::converter::testing {
namespace {

// PathOf turns a path relative to the test root into the QString form that desktop_ choices and
// box texts use.
class FileCommandsTest : public ConverterDialogTest {
 protected:
  QString PathOf(const std::filesystem::path& relative) const {
    return QString::fromStdString((root() / relative).string());
  }
};

// Traced cases: an empty file gives empty text. LF breaks and a missing final break both become
// CRLF. A lone CR stays inside its line. A 0x1A byte ends the text and drops the rest. UTF-8
// Japanese passes through with CRLF added.
TEST_F(FileCommandsTest, OpenReadsLinesEachEndingInCrLf) {
  struct Case {
    const char* bytes;
    const char* source;
  };
  const Case cases[] = {
      {"", ""},
      {"a\r\nb\nlast", "a\r\nb\r\nlast\r\n"},
      {"lone\rcr\r\n", "lone\rcr\r\n"},
      {"cut\x1a after end of file", "cut\r\n"},
      {"日本語\n", "日本語\r\n"},
  };
  OpenWindow();
  for (const Case& c : cases) {
    WriteFile("in.txt", c.bytes);
    desktop_.openChoice = PathOf("in.txt");
    // Ctrl+O pressed in the result pane still loads the file into the source pane.
    QTest::keyClick(&window().resultPane(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(window().sourcePane().text(), c.source) << c.bytes;
  }
}

// An empty openChoice acts as a cancel: one request and the text is unchanged. A missing file
// gives exactly one box naming its full path with "ファイルが見つかりません", and the source text is still
// kept.
TEST_F(FileCommandsTest, OpenCancelledOrFailingChangesNothing) {
  OpenWindow();
  window().sourcePane().setText("kept");
  desktop_.openChoice.clear();
  window().actions().openText->trigger();
  EXPECT_EQ(desktop_.openRequests, 1);
  EXPECT_EQ(window().sourcePane().text(), "kept");

  desktop_.openChoice = PathOf("missing.txt");
  const auto boxes = CloseBoxesDuring([&] { window().actions().openText->trigger(); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.contains(PathOf("missing.txt"))) << boxes[0].text.toStdString();
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("ファイルが見つかりません")));
  EXPECT_EQ(window().sourcePane().text(), "kept");
}

// The result pane is saved with LF, and opening the file adds CRLF back, so the round trip returns
// the original text. The lone CR stays unchanged both ways.
TEST_F(FileCommandsTest, SaveThenOpenGivesTheSameText) {
  OpenWindow();
  const std::string text = "一行目\r\nsecond\tline\r\nlone\rcr\r\n";
  window().resultPane().setText(text);
  desktop_.saveChoice = PathOf("out/saved.txt");
  // The folder is created before saving because a save does not create folders; see
  // SaveFailingOrCancelledWritesNothing.
  std::filesystem::create_directory(root() / "out");
  window().actions().saveText->trigger();
  // A text that came from no file is saved with LF line breaks.
  EXPECT_EQ(ReadFile("out/saved.txt"), "一行目\nsecond\tline\nlone\rcr\n");

  desktop_.openChoice = desktop_.saveChoice;
  window().actions().openText->trigger();
  EXPECT_EQ(window().sourcePane().text(), text);
}

// Each round rewrites old.txt with contents longer than "new". "いいえ" keeps the file whole. "はい"
// leaves exactly "new", so the old file is replaced, not overwritten in place with a tail left
// over.
TEST_F(FileCommandsTest, SaveOntoAnExistingFileAsksFirst) {
  struct Case {
    const char* answer;
    const char* kept;
  };
  const Case cases[] = {{"いいえ", "old contents that are longer"}, {"はい", "new"}};
  OpenWindow();
  window().resultPane().setText("new");
  desktop_.saveChoice = PathOf("old.txt");
  for (const Case& c : cases) {
    WriteFile("old.txt", "old contents that are longer");
    // Run before each round, as the desktop does after the previous question box closed.
    ReactivateWindow();
    const QStringList questions = AnswerDuring(QString::fromUtf8(c.answer), [&] {
      QTest::keyClick(&window().resultPane(), Qt::Key_S, Qt::ControlModifier);
    });
    ASSERT_EQ(questions.size(), 1) << c.answer;
    EXPECT_TRUE(questions[0].contains(PathOf("old.txt"))) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains(QStringLiteral("置き換えますか"))) << c.answer;
    EXPECT_EQ(ReadFile("old.txt"), c.kept) << c.answer;
  }
  // A new file is written without a question.
  desktop_.saveChoice = PathOf("fresh.txt");
  // fresh.txt does not exist, so saving shows no box at all.
  EXPECT_TRUE(CloseBoxesDuring([&] { window().actions().saveText->trigger(); }).empty());
  EXPECT_EQ(ReadFile("fresh.txt"), "new");
}

// An empty saveChoice counts one request and writes nothing. A path in a missing folder gives one
// box naming that path, creates no folder and leaves the result pane as it was.
TEST_F(FileCommandsTest, SaveFailingOrCancelledWritesNothing) {
  OpenWindow();
  window().resultPane().setText("text");
  desktop_.saveChoice.clear();
  window().actions().saveText->trigger();
  EXPECT_EQ(desktop_.saveRequests, 1);

  desktop_.saveChoice = PathOf("no-such-folder/out.txt");
  const auto boxes = CloseBoxesDuring([&] { window().actions().saveText->trigger(); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.contains(PathOf("no-such-folder/out.txt")));
  EXPECT_FALSE(std::filesystem::exists(root() / "no-such-folder"));
  EXPECT_EQ(window().resultPane().text(), "text");
}

// Ctrl+S from the list, the source pane and the result pane each asks for a save once and writes
// the result pane. Naming the file after the control's objectName gives each round its own file.
TEST_F(FileCommandsTest, CtrlSSavesFromEveryControl) {
  OpenWindow();
  window().resultPane().setText("text");
  int saves = 0;
  for (QWidget* place : {static_cast<QWidget*>(&window().dictionaryList()),
                         static_cast<QWidget*>(&window().sourcePane()),
                         static_cast<QWidget*>(&window().resultPane())}) {
    const std::string name = place->objectName().toStdString() + ".txt";
    desktop_.saveChoice = PathOf(name);
    QTest::keyClick(place, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(desktop_.saveRequests, ++saves) << name;
    EXPECT_EQ(ReadFile(name), "text") << name;
  }
}

// Dictionaries are found relative to the start folder, not the current directory. After moving the
// current directory away, F5 still loads d.dic with no box. "a\n" opens as "a\r\n" and converts to
// "A\r\n".
TEST_F(FileCommandsTest, DictionariesStayTheStartFoldersAfterAFileDialogMovedAway) {
  WriteDictionary("d", "a\tA\n");
  OpenWindow();
  std::filesystem::create_directory(root() / "elsewhere");
  WriteFile("elsewhere/in.txt", "a\n");
  const std::filesystem::path before = std::filesystem::current_path();
  // As a file dialog may leave it.
  std::filesystem::current_path(root() / "elsewhere");
  desktop_.openChoice = PathOf("elsewhere/in.txt");
  window().actions().openText->trigger();
  const auto boxes = CloseBoxesDuring([&] { QTest::keyClick(&window().sourcePane(), Qt::Key_F5); });
  // Restored before the checks, so a failed expectation cannot leave later tests in the wrong
  // folder.
  std::filesystem::current_path(before);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(window().resultPane().text(), "A\r\n");
}

// An empty result leaves the clipboard untouched. Otherwise CRLF becomes LF, while a lone CR and a
// tab are copied as they are.
TEST_F(FileCommandsTest, CopyResultPutsExactlyTheResultOnTheClipboard) {
  OpenWindow();
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("before"));

  window().resultPane().setText("");
  window().actions().copyResult->trigger();
  EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

  window().resultPane().setText("x\r\ny\rz\t");
  window().actions().copyResult->trigger();
  EXPECT_EQ(clipboard->text(), QStringLiteral("x\ny\rz\t"));
}

// Selecting "b" first shows that New moves the selection back to row 0.
TEST_F(FileCommandsTest, NewClearsBothPanesAndSelectsTheFirstDictionary) {
  WriteDictionary("a", "");
  WriteDictionary("b", "");
  OpenWindow();
  SelectDictionary("b");
  window().sourcePane().setText("s");
  window().resultPane().setText("r");
  QTest::keyClick(&window().sourcePane(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(window().sourcePane().text(), "");
  EXPECT_EQ(window().resultPane().text(), "");
  EXPECT_EQ(window().dictionaryList().currentRow(), 0);
}

// The Home page command asks to open exactly one local file named vornelpad-guide.html. The test
// separately checks that a file of that name exists in VORNELPAD_PROGRAM_DIR.
TEST_F(FileCommandsTest, HomePageOpensTheGuideBesideTheProgram) {
  OpenWindow();
  window().actions().homePage->trigger();
  ASSERT_EQ(desktop_.openedUrls.size(), 1u);
  const QUrl url = desktop_.openedUrls[0];
  EXPECT_TRUE(url.isLocalFile());
  EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), QStringLiteral("vornelpad-guide.html"));
  EXPECT_TRUE(QFileInfo::exists(QDir(QStringLiteral(VORNELPAD_PROGRAM_DIR))
                                    .filePath(QStringLiteral("vornelpad-guide.html"))));
}

// The box size is 199 by 50 dialog units, turned into pixels through the window font. The text
// must contain "バージョン " followed by kVersion, and kLicense.
TEST_F(FileCommandsTest, AboutShowsTheVersionBoxWithTheVersionAndLicence) {
  OpenWindow();
  const auto boxes = CloseBoxesDuring([&] { window().actions().about->trigger(); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("convertのﾊﾞｰｼﾞｮﾝ情報"));
  const DialogUnits units = DialogUnitsOf(window().font());
  EXPECT_EQ(boxes[0].size, QSize(units.ToPixelsX(199), units.ToPixelsY(50)));
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("バージョン ") + QString::fromLatin1(kVersion)))
      << boxes[0].text.toStdString();
  EXPECT_TRUE(boxes[0].text.contains(QString::fromLatin1(kLicense))) << boxes[0].text.toStdString();
}

// Exit and Esc on the list close the window at once. Enter in a pane adds CRLF instead. Enter on
// the list closes too, but only after one question about the typed text, answered "はい".
TEST_F(FileCommandsTest, ExitEscAndEnterOnTheListCloseTheWindow) {
  OpenWindow();
  window().actions().quit->trigger();
  EXPECT_FALSE(window().isVisible());

  OpenWindow();
  QTest::keyClick(&window().dictionaryList(), Qt::Key_Escape);
  EXPECT_FALSE(window().isVisible());

  OpenWindow();
  QTest::keyClick(&window().sourcePane(), Qt::Key_Return);
  EXPECT_TRUE(window().isVisible()) << "Enter in a pane is a line break";
  EXPECT_EQ(window().sourcePane().text(), "\r\n");
  // The typed line break is unkept text: closing asks first.
  const QStringList questions = AnswerDuring(
      QStringLiteral("はい"), [&] { QTest::keyClick(&window().dictionaryList(), Qt::Key_Return); });
  EXPECT_EQ(questions.size(), 1);
  EXPECT_FALSE(window().isVisible());
}

// Checks the four menu titles and each menu's item texts in order. The keys from all menus are
// gathered in menu order, twelve in all, separately from the texts.
TEST_F(FileCommandsTest, MenuTextsAndKeysAreExactlyTheConvertersOwn) {
  OpenWindow();
  // "-" stands for a separator. The menu shows each key at its item's right; the key is no
  // part of the item's text, which a screen reader reads as its name.
  const QStringList expected[] = {
      {"新規作成(&N) ", "変換するファイルを開く(&O)", "変換したファイルを保存(&S)", "-",
       "アプリケーションの終了(&E)"},
      {"変換を実行&C)", "逆変換(&U)", "選択部分を変換(&S)", "-", "変換後の文をコピー(&C)", "-",
       "変換済みを再変換(&R)"},
      {"検索(&F)...", "次を検索(&N)", "前を検索(&P)", "-", "右端で折り返す(&W)", "拡大(&I)",
       "縮小(&O)", "元の大きさ(&R)", "-", "変換による変更を表示(&D)"},
      {"バージョン情報(&V)", "-", "制作者のHPへ(&P)"},
  };
  const QStringList titles{"ファイル(&F)", "変換(&C)", "表示(&V)", "ヘルプ(&H)"};
  const QList<QAction*> popups = window().menuBar().actions();
  // The loop below indexes popups[0] to popups[3], so a different count must stop the test here.
  ASSERT_EQ(popups.size(), 4);
  QStringList keys;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(popups[i]->text(), titles[i]);
    QStringList items;
    for (QAction* item : popups[i]->menu()->actions()) {
      items << (item->isSeparator() ? QStringLiteral("-") : item->text());
      if (!item->shortcut().isEmpty()) keys << item->shortcut().toString();
    }
    EXPECT_EQ(items, expected[i]);
  }
  EXPECT_EQ(keys, (QStringList{"Ctrl+N", "Ctrl+O", "Ctrl+S", "F5", "Ctrl+F5", "Ctrl+F", "F3",
                               "Shift+F3", "Ctrl++", "Ctrl+-", "Ctrl+0", "Ctrl+D"}));
}

}  // namespace
}  // namespace vornel::converter::testing
