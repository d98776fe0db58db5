// Where the window meets the desktop: the clipboard, dropped files, the file named on the
// command line, Save's line breaks, undo of New and 変換済みを再変換, and the question
// before unkept text is closed away.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <filesystem>

#include "converter/window/converter_app.h"
#include "converter/window/text_pane.h"
#include "converter_dialog_fixture.h"
#include "vornel_version.h"

namespace vornel::converter::testing {
namespace {

class DesktopEdgesTest : public ConverterDialogTest {
 protected:
  // The full path under this test's root, as the window and its boxes show it.
  QString PathOf(const std::filesystem::path& relative) const {
    return QString::fromStdString((root() / relative).string());
  }

  // Drops the file's address on the middle of the widget, as the desktop delivers a drop
  // from a file manager: to the window, which hands it to the widget under it.
  void DropFile(QWidget& target, const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QWindow* handle = window().windowHandle();
    // The events go to the window's handle, so the target's centre is taken in window coordinates.
    const QPointF at = target.mapTo(&window(), target.rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &enter);
    // The drop follows a drag enter at the same point, as a real drag does, so the widget under
    // that point has already seen the drag arrive.
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &drop);
  }
};

TEST_F(DesktopEdgesTest, LfTextFromAnotherProgramConvertsWithACrLfValue) {
  // "\n" in a dictionary is CR LF: a pasted LF line break must match it.
  WriteDictionary("join", "L1\\nL2\tjoined\n");
  OpenWindow();
  QApplication::clipboard()->setText(QStringLiteral("L1\nL2"));
  window().sourcePane().setFocus();
  QTest::keyClick(&window().sourcePane(), Qt::Key_V, Qt::ControlModifier);
  // Pasting turns the LF into CR LF, which is why the key's escaped \n, a CR LF, can match it.
  EXPECT_EQ(window().sourcePane().text(), "L1\r\nL2");
  QTest::keyClick(&window().sourcePane(), Qt::Key_F5);
  EXPECT_EQ(window().resultPane().text(), "joined");
}

TEST_F(DesktopEdgesTest, CopyResultOffersLfTextAndTheExactText) {
  OpenWindow();
  // Three kinds of line break: CR LF, a lone CR and a lone LF.
  window().resultPane().setText("a\r\nlone\rcr\nlf\r\n");
  window().actions().copyResult->trigger();
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  // The plain text offered to other programs turns CR LF into LF and keeps the lone CR and the
  // lone LF.
  EXPECT_EQ(copied->text(), QStringLiteral("a\nlone\rcr\nlf\n"));
  // The program's own format keeps the exact bytes.
  EXPECT_EQ(copied->data(QStringLiteral("application/x-vornel-text")),
            QByteArray("a\r\nlone\rcr\nlf\r\n"));

  window().sourcePane().setText("");
  // Pasting takes the exact format when it is present, so the round trip gives back the CR LF and
  // the lone CR unchanged.
  window().sourcePane().paste();
  EXPECT_EQ(window().sourcePane().text(), "a\r\nlone\rcr\nlf\r\n");
}

TEST_F(DesktopEdgesTest, SaveWritesTheLineBreakOfTheOpenedFile) {
  struct Case {
    const char* name;
    const char* opened;  // nullptr: no file opened since New
    const char* saved;
  };
  // Each case saves "a\r\nb\rc\n". Its CR LF breaks are written in the style of the last opened
  // file, and the lone CR and lone LF stay as they are. Without an opened file, LF is used.
  const Case cases[] = {
      {"LF file", "x\ny\n", "a\nb\rc\n"},
      {"CR LF file", "x\r\ny\r\n", "a\r\nb\rc\n"},
      {"after New", nullptr, "a\nb\rc\n"},
  };
  OpenWindow();
  for (const Case& c : cases) {
    if (c.opened != nullptr) {
      WriteFile("in.txt", c.opened);
      window().OpenFile(PathOf("in.txt"));
      // Whatever breaks a file has, it shows with CR LF.
      EXPECT_EQ(window().sourcePane().text(), "x\r\ny\r\n") << c.name;
    } else {
      window().actions().newText->trigger();
    }
    window().resultPane().setText("a\r\nb\rc\n");
    // The old file is removed so that, if this save wrote nothing, the previous case's output
    // could not pass the check.
    std::filesystem::remove(root() / "out.txt");
    desktop_.saveChoice = PathOf("out.txt");
    window().actions().saveText->trigger();
    EXPECT_EQ(ReadFile("out.txt"), c.saved) << c.name;
  }
}

TEST_F(DesktopEdgesTest, ADroppedFileOpensAsOpenDoes) {
  WriteFile("dropped.txt", "from\na drop\n");
  OpenWindow();
  // Even a drop on the menu bar opens the file into the source pane.
  for (QWidget* target : {static_cast<QWidget*>(&window().sourcePane()),
                          static_cast<QWidget*>(&window().resultPane()),
                          static_cast<QWidget*>(&window().menuBar())}) {
    window().sourcePane().setText("before");
    DropFile(*target, PathOf("dropped.txt"));
    EXPECT_EQ(window().sourcePane().text(), "from\r\na drop\r\n")
        << target->metaObject()->className();
  }
  // Opening by a drop leaves the result pane empty.
  EXPECT_EQ(window().resultPane().text(), "");

  window().sourcePane().setText("kept");
  // A file that does not exist brings up one box naming its path, and the source keeps its text.
  const auto boxes =
      CloseBoxesDuring([&] { DropFile(window().sourcePane(), PathOf("missing.txt")); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.contains(PathOf("missing.txt"))) << boxes[0].text.toStdString();
  EXPECT_EQ(window().sourcePane().text(), "kept");
}

TEST_F(DesktopEdgesTest, TheFileNamedOnTheCommandLineOpensAtStart) {
  WriteFile("named.txt", "named\n");
  QString shown;
  // Run blocks in its own event loop. The zero timer fires once that loop runs, and the 50 ms
  // timer gives the window time to show. Its source text is then read, and it is closed with done
  // so that Run returns.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(50, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<ConverterDialog*>(widget); dialog && dialog->isVisible()) {
          shown = QString::fromStdString(dialog->sourcePane().text());
          dialog->done(0);
        }
      }
    });
  });
  // The first argument stands for the program's name; the second is the file to open.
  ConverterApp().Run({QStringLiteral("vornelpad"), PathOf("named.txt")});
  EXPECT_EQ(shown, QStringLiteral("named\r\n"));
}

// Each command that replaces a pane's text is one edit in every pane it changes: Ctrl+Z
// there brings back what was typed before, and leaves a pane it did not change alone.
// --help and --version print and end before any window: with no display to reach, a window
// would fail to start. An unknown option is an error, not a file to open (it is found once
// Qt has taken its own options, so that case has a display).
TEST_F(DesktopEdgesTest, HelpAndVersionPrintAndEndWithoutAWindow) {
  struct Case {
    QStringList arguments;
    int exitCode;
    const char* out;  // in standard output (or, for an error, standard error)
  };
  const Case cases[] = {
      {{"--help"}, 0, "使い方: vornelpad"},
      {{"-h"}, 0, "--version"},
      {{"--version"}, 0, kVersion},
      {{"--bogus"}, 2, "--bogus"},
  };
  // With DISPLAY and WAYLAND_DISPLAY removed, the child process has no display it could reach.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // A UTF-8 locale matches the fromUtf8 used to read the output below.
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  for (const Case& c : cases) {
    QProcess pad;
    // Without a display, xcb would fail as soon as a window started, so exit code 0 shows that
    // help and version end first. The unknown option is only found after Qt's own parsing, so it
    // runs offscreen.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QLatin1String(c.exitCode == 0 ? "xcb" : "offscreen"));
    pad.setProcessEnvironment(environment);
    pad.setWorkingDirectory(QString::fromStdString(root().string()));
    pad.start(QStringLiteral(VORNELPAD_PROGRAM_DIR "/vornelpad"), c.arguments);
    // Ten seconds at most; a run that never ends fails here instead of hanging the suite.
    ASSERT_TRUE(pad.waitForFinished(10000)) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(pad.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pad.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
    // Successful runs are read from standard output, and the error case from standard error.
    const QString shown = QString::fromUtf8(c.exitCode == 0 ? pad.readAllStandardOutput()
                                                            : pad.readAllStandardError());
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.out))) << shown.toStdString();
  }
}

TEST_F(DesktopEdgesTest, CtrlZUndoesEveryCommandThatReplacesAPanesText) {
  WriteDictionary("d", "a\tb\n");
  WriteFile("in.txt", "from a file\n");
  OpenWindow();
  const struct {
    const char* name;
    std::function<void()> run;
    const char* source;  // what the command leaves in each pane
    const char* result;
  } commands[] = {
      {"Open",
       [&] {
         desktop_.openChoice = PathOf("in.txt");
         // Ctrl+O replaces only the source pane, with the chosen file converted to CR LF.
         QTest::keyClick(&window().sourcePane(), Qt::Key_O, Qt::ControlModifier);
       },
       "from a file\r\n", "typed r"},
      {"drop", [&] { DropFile(window().resultPane(), PathOf("in.txt")); }, "from a file\r\n",
       "typed r"},
      {"New", [&] { QTest::keyClick(&window().sourcePane(), Qt::Key_N, Qt::ControlModifier); }, "",
       ""},
      {"F5", [&] { QTest::keyClick(&window().sourcePane(), Qt::Key_F5); }, "typed ab", "typed bb"},
      {"Ctrl+F5", [&] { QTest::keyClick(&window().sourcePane(), Qt::Key_F5, Qt::ControlModifier); },
       "typed ab", "typed aa"},
      {"selection",
       [&] {
         QTextCursor cursor = window().sourcePane().textCursor();
         // Positions 7 to 8 select the final b of "typed ab", which values to keys turns into a,
         // leaving the result pane alone.
         cursor.setPosition(7);
         cursor.setPosition(8, QTextCursor::KeepAnchor);
         window().sourcePane().setTextCursor(cursor);
         window().actions().convertSelection->trigger();
       },
       "typed aa", "typed r"},
      {"convert again", [&] { window().actions().convertAgain->trigger(); }, "typed r", ""},
  };
  for (const auto& command : commands) {
    // Each command starts from the same two texts, which is what Ctrl+Z must bring back.
    window().sourcePane().setText("typed ab");
    window().resultPane().setText("typed r");
    command.run();
    ASSERT_EQ(window().sourcePane().text(), command.source) << command.name;
    ASSERT_EQ(window().resultPane().text(), command.result) << command.name;
    // Ctrl+Z is pressed in both panes, even in one the command did not change; the checks below
    // require that pane to keep its text.
    for (TextPane* pane : {&window().sourcePane(), &window().resultPane()}) {
      pane->setFocus();
      QTest::keyClick(pane, Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_EQ(window().sourcePane().text(), "typed ab") << command.name;
    EXPECT_EQ(window().resultPane().text(), "typed r") << command.name;
  }
}

TEST_F(DesktopEdgesTest, ClosingAsksFirstOnlyWhileTextIsUnkept) {
  const QString no = QStringLiteral("いいえ");
  const QString yes = QStringLiteral("はい");
  OpenWindow();
  // Typed text has been neither saved nor copied, so closing must ask first.
  QTest::keyClicks(&window().sourcePane(), QStringLiteral("typed"));
  const struct {
    const char* name;
    std::function<void()> close;
  } ways[] = {
      {"Esc", [&] { QTest::keyClick(&window().dictionaryList(), Qt::Key_Escape); }},
      {"Enter on the list", [&] { QTest::keyClick(&window().dictionaryList(), Qt::Key_Return); }},
      {"close box", [&] { window().close(); }},
      {"Exit", [&] { window().actions().quit->trigger(); }},
  };
  for (const auto& way : ways) {
    // Answering no cancels each way of closing: exactly one question, the window stays and the
    // typed text is still there.
    const QStringList questions = AnswerDuring(no, way.close);
    ASSERT_EQ(questions.size(), 1) << way.name;
    EXPECT_TRUE(questions[0].contains(QStringLiteral("終了しますか"))) << way.name;
    EXPECT_TRUE(window().isVisible()) << way.name;
    EXPECT_EQ(window().sourcePane().text(), "typed") << way.name;
  }
  // Answering yes to the same question closes the window.
  EXPECT_EQ(AnswerDuring(yes, ways[0].close).size(), 1);
  EXPECT_FALSE(window().isVisible());

  // Saved, copied, opened or empty: nothing to lose, no question.
  WriteFile("in.txt", "opened\n");
  const struct {
    const char* name;
    std::function<void()> keep;
  } kept[] = {
      {"saved",
       [&] {
         desktop_.saveChoice = PathOf("out.txt");
         window().actions().saveText->trigger();
       }},
      {"copied", [&] { window().actions().copyResult->trigger(); }},
      {"opened", [&] { window().OpenFile(PathOf("in.txt")); }},
      {"emptied", [&] { window().actions().newText->trigger(); }},
  };
  for (const auto& k : kept) {
    // Each case starts from a fresh window, replacing the one closed before.
    OpenWindow();
    // Opening a file replaces the panes itself, so for that case they are left as the new window
    // has them.
    if (std::string(k.name) != "opened") {
      window().sourcePane().setText("source");
      window().resultPane().setText("result");
    }
    k.keep();
    // With nothing to lose, closing shows no box and the window goes away.
    EXPECT_TRUE(AnswerDuring(no, [&] { window().close(); }).isEmpty()) << k.name;
    EXPECT_FALSE(window().isVisible()) << k.name;
  }
}

TEST_F(DesktopEdgesTest, AnEscJustAfterAConversionDoesNotCloseTheWindow) {
  WriteDictionary("d", "a\tb\n");
  OpenWindow();
  window().sourcePane().setText("a");
  QTest::keyClick(&window().sourcePane(), Qt::Key_F5);
  // Once the result is copied, nothing is unkept, so only the timing can keep Esc from closing.
  window().actions().copyResult->trigger();  // nothing left to lose
  // Esc right after a conversion is ignored.
  QTest::keyClick(&window().dictionaryList(), Qt::Key_Escape);
  EXPECT_TRUE(window().isVisible());
  QTest::qWait(1100);
  // Some time under 1.1 s later, the same Esc closes the window without a question.
  QTest::keyClick(&window().dictionaryList(), Qt::Key_Escape);
  EXPECT_FALSE(window().isVisible());
}

}  // namespace
}  // namespace vornel::converter::testing
