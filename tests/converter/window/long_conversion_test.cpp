// Conversions long enough to show their progress: the window goes on handling events, the
// result lands as for a short one, "中止" and closing the window change nothing, and no other
// command runs meanwhile. A conversion is held running on purpose, through the window's
// work wrapper, wherever a test needs one that runs until it is stopped.

#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include "converter/engine/conversion_orders.h"
#include "converter/window/text_pane.h"
#include "converter_dialog_fixture.h"

// Armed by a test, the next allocation on a thread other than the main one (the
// conversion's worker) fails as it does when memory runs out.
namespace {
std::atomic<bool> failNextWorkerAllocation{false};
const std::thread::id mainThread = std::this_thread::get_id();
}  // namespace

void* operator new(std::size_t size) {
  if (failNextWorkerAllocation.load() && std::this_thread::get_id() != mainThread &&
      failNextWorkerAllocation.exchange(false)) {
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace vornel::converter::testing {
namespace {

using namespace std::chrono_literals;

// a -> b, b -> c, c -> a over and over: every pair rewrites a third of the text, and every
// order gives a different answer.
std::string CyclingDictionary(int pairs) {
  const char* const cycle[] = {"a\tb\n", "b\tc\n", "c\ta\n"};
  std::string lines;
  for (int i = 0; i < pairs; ++i) lines += cycle[i % 3];
  return lines + "x\ty\n";
}

// Holds a conversion running until it is asked to stop, reporting no progress, however fast
// the engine would be. Should no stop come within a minute, it does the real work after all,
// so that a test that failed to stop it fails on the changed text instead of hanging.
// Counts the held works that were asked to stop.
std::atomic<int> stoppedWhileHeld{0};

background::Work HoldUntilStopped(background::Work work) {
  return [work = std::move(work)](const ProgressFn& progress) {
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < giveUp) {
      if (!progress(0, 1)) {
        ++stoppedWhileHeld;
        return false;
      }
      std::this_thread::sleep_for(5ms);
    }
    return work(progress);
  };
}

// Holds a conversion until its progress dialog has shown, then does the real work, so that
// a test sees the dialog however fast the engine is. Gives up holding after a minute.
std::atomic<bool> progressShown{false};
background::Work HoldUntilShown(background::Work work) {
  return [work = std::move(work)](const ProgressFn& progress) {
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (!progressShown.load() && std::chrono::steady_clock::now() < giveUp) {
      if (!progress(0, 1)) return false;
      std::this_thread::sleep_for(5ms);
    }
    return work(progress);
  };
}

std::string Text(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "abc abc abc abc abc abc abc abc abc abc x\r\n";
  return text;
}

std::string Converted(std::string text, const PairList& pairs,
                      void (*convert)(std::string&, const PairList&)) {
  convert(text, pairs);
  return text;
}

// Calls back for every progress dialog that is shown while it exists.
class ShowWatcher : public QObject {
 public:
  explicit ShowWatcher(std::function<void(QProgressDialog&)> shown) : shown_(std::move(shown)) {
    QApplication::instance()->installEventFilter(this);
  }
  ~ShowWatcher() override { QApplication::instance()->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* dialog = qobject_cast<QProgressDialog*>(watched)) shown_(*dialog);
    }
    return false;
  }

 private:
  std::function<void(QProgressDialog&)> shown_;
};

class LongConversionTest : public ConverterDialogTest {
 protected:
  LongConversionTest() { WriteDictionary("short", CyclingDictionary(300)); }
  ~LongConversionTest() override { ConverterDialog::WrapWorkForTesting(nullptr); }

  // Every conversion from now on runs until it is stopped.
  static void HoldConversions() { ConverterDialog::WrapWorkForTesting(HoldUntilStopped); }

  // Opens the window with the progress shown at once and the dictionary chosen.
  void OpenWindowWith(const QString& dictionary) {
    OpenWindow();
    window().setProgressDelay(0ms);
    SelectDictionary(dictionary);
  }

  // Runs the command; calls whenShown as the progress dialog shows (on its show event, so
  // however fast the conversion). Returns whether it showed.
  bool RunWatchingProgress(const std::function<void()>& command,
                           const std::function<void(QProgressDialog&)>& whenShown) {
    bool shown = false;
    ShowWatcher watcher([&](QProgressDialog& dialog) {
      if (shown) return;
      shown = true;
      EXPECT_TRUE(window().IsConverting());
      EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
      EXPECT_TRUE(dialog.labelText().startsWith(QStringLiteral("変換中...")))
          << dialog.labelText().toStdString();
      whenShown(dialog);
    });
    command();
    EXPECT_FALSE(window().IsConverting());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    return shown;
  }

  // Presses "中止" once the dialog is up, from the window's events.
  static void CancelOnceUp(QProgressDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog] { Cancel(dialog); });
  }

  static void Cancel(QProgressDialog& dialog) {
    for (auto* button : dialog.findChildren<QAbstractButton*>()) {
      if (button->text() == QStringLiteral("中止")) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "no 中止 button";
  }
};

TEST_F(LongConversionTest, EveryOrderLandsItsResultAfterShowingProgress) {
  OpenWindowWith(QStringLiteral("short"));
  const std::string source = Text(1000);
  window().sourcePane().setText(source);
  // The pairs that the conversions load, for the expected results.
  window().actions().convert->trigger();
  const PairList pairs = window().pairs();
  ASSERT_EQ(pairs.Count, 301);

  const std::string forward = Converted(source, pairs, ConvertForward);
  const std::string reverse = Converted(source, pairs, ConvertReverse);
  const std::string selection = Converted(source, pairs, ConvertSelectionText);
  ASSERT_NE(forward, reverse);
  ASSERT_NE(forward, selection);

  const struct {
    const char* name;
    std::function<void()> command;
    std::string result;
    std::string sourceAfter;
  } cases[] = {
      {"forward", [&] { QTest::keyClick(&window().sourcePane(), Qt::Key_F5); }, forward, source},
      {"reverse", [&] { QTest::keyClick(&window().sourcePane(), Qt::Key_F5, Qt::ControlModifier); },
       reverse, source},
      {"selection",
       [&] {
         window().sourcePane().selectAll();
         window().actions().convertSelection->trigger();
       },
       "before", selection},
  };
  ConverterDialog::WrapWorkForTesting(HoldUntilShown);
  for (const auto& c : cases) {
    // As the desktop does when a dialog closes.
    ReactivateWindow();
    window().sourcePane().setText(source);
    window().resultPane().setText("before");
    progressShown = false;
    const bool shown = RunWatchingProgress(c.command, [&](QProgressDialog&) {
      progressShown = true;
      // Every command is disabled meanwhile, and the panes take no typing.
      for (QAction* action : window().menuBar().findChildren<QAction*>()) {
        if (!action->objectName().startsWith(QStringLiteral("ID_"))) continue;
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
      }
      window().actions().newText->trigger();
      window().actions().convertAgain->trigger();
      window().actions().convert->trigger();
      EXPECT_TRUE(window().sourcePane().isReadOnly());
      EXPECT_EQ(window().resultPane().text(), "before");
    });
    EXPECT_TRUE(shown) << c.name;
    EXPECT_TRUE(window().resultPane().text() == c.result) << c.name;
    EXPECT_TRUE(window().sourcePane().text() == c.sourceAfter) << c.name;
    EXPECT_FALSE(window().sourcePane().isReadOnly()) << c.name;
    EXPECT_TRUE(window().actions().newText->isEnabled()) << c.name;
  }
}

TEST_F(LongConversionTest, CancelChangesNothing) {
  OpenWindowWith(QStringLiteral("short"));
  HoldConversions();
  const std::string source = Text(100);
  const struct {
    const char* name;
    std::function<void()> command;
  } cases[] = {
      {"forward", [&] { window().actions().convert->trigger(); }},
      {"reverse", [&] { window().actions().reverseConvert->trigger(); }},
      {"selection", [&] { window().actions().convertSelection->trigger(); }},
  };
  for (const auto& c : cases) {
    window().sourcePane().setText(source);
    window().resultPane().setText("before");
    QTextCursor cursor = window().sourcePane().textCursor();
    cursor.setPosition(4);
    cursor.setPosition(20, QTextCursor::KeepAnchor);
    window().sourcePane().setTextCursor(cursor);

    const int stoppedBefore = stoppedWhileHeld;
    EXPECT_TRUE(RunWatchingProgress(c.command, CancelOnceUp)) << c.name;
    EXPECT_EQ(stoppedWhileHeld, stoppedBefore + 1) << c.name;

    EXPECT_TRUE(window().sourcePane().text() == source) << c.name;
    EXPECT_EQ(window().resultPane().text(), "before") << c.name;
    EXPECT_EQ(window().sourcePane().textCursor().selectionStart(), 4) << c.name;
    EXPECT_EQ(window().sourcePane().textCursor().selectionEnd(), 20) << c.name;
  }

  // The window works as before afterwards.
  ConverterDialog::WrapWorkForTesting(nullptr);
  window().sourcePane().setText("x");
  window().actions().convert->trigger();
  EXPECT_EQ(window().resultPane().text(), "y");
}

TEST_F(LongConversionTest, ClosingTheWindowCancelsTheConversion) {
  OpenWindowWith(QStringLiteral("short"));
  HoldConversions();
  window().sourcePane().setText(Text(100));
  window().resultPane().setText("before");
  const int stoppedBefore = stoppedWhileHeld;
  // The panes hold unkept text: the close question comes first, over the progress.
  QStringList questions;
  EXPECT_TRUE(RunWatchingProgress([&] { window().actions().convert->trigger(); },
                                  [&](QProgressDialog&) {
                                    QTimer::singleShot(0, &window(), [&] {
                                      questions = AnswerDuring(QStringLiteral("はい"),
                                                               [&] { window().close(); });
                                    });
                                  }));
  EXPECT_EQ(questions.size(), 1);
  EXPECT_FALSE(window().isVisible());
  EXPECT_EQ(window().resultPane().text(), "before");
  EXPECT_EQ(stoppedWhileHeld, stoppedBefore + 1);
}

TEST_F(LongConversionTest, RunningOutOfMemorySaysSoAndChangesNothing) {
  OpenWindow();  // with the usual delay: the failure comes before any progress shows
  SelectDictionary(QStringLiteral("short"));
  const std::string source = Text(100);
  const std::function<void()> commands[] = {
      [&] { window().actions().convert->trigger(); },
      [&] { window().actions().reverseConvert->trigger(); },
      [&] {
        window().sourcePane().selectAll();
        window().actions().convertSelection->trigger();
      },
  };
  for (const auto& command : commands) {
    window().sourcePane().setText(source);
    window().resultPane().setText("before");
    const auto boxes = CloseBoxesDuring([&] {
      failNextWorkerAllocation = true;
      command();
      failNextWorkerAllocation = false;
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("メモリが足りません")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(window().sourcePane().text() == source);
    EXPECT_EQ(window().resultPane().text(), "before");
    EXPECT_TRUE(window().actions().convert->isEnabled());
  }
}

TEST_F(LongConversionTest, AnApplicationExitStopsTheConversionAndGoesThrough) {
  OpenWindowWith(QStringLiteral("short"));
  HoldConversions();
  window().sourcePane().setText(Text(100));
  window().resultPane().setText("before");
  const int stoppedBefore = stoppedWhileHeld;
  int exitCode = -1;
  // Inside the application's own loop, as in the program: exit ends every loop running.
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(RunWatchingProgress(
        [&] { window().actions().convert->trigger(); },
        [](QProgressDialog&) { QTimer::singleShot(0, [] { QCoreApplication::exit(3); }); }));
  });
  exitCode = QCoreApplication::exec();
  EXPECT_EQ(exitCode, 3);
  EXPECT_EQ(window().resultPane().text(), "before");
  EXPECT_EQ(stoppedWhileHeld, stoppedBefore + 1);
}

TEST_F(LongConversionTest, AShortConversionShowsNoProgress) {
  OpenWindow();  // with the usual delay
  SelectDictionary(QStringLiteral("short"));
  window().sourcePane().setText("abc x");
  EXPECT_FALSE(RunWatchingProgress([&] { QTest::keyClick(&window().sourcePane(), Qt::Key_F5); },
                                   [](QProgressDialog&) {}));
  EXPECT_EQ(window().resultPane().text(), Converted("abc x", window().pairs(), ConvertForward));
}

}  // namespace
}  // namespace vornel::converter::testing
