// Shows the converter window with a converted sample text and saves a picture of the
// screen around it: pad_screenshot REPO_DIR OUTPUT.png [--lone-breaks|--long-line] (under an
// X server, e.g. Xvfb). With --lone-breaks the result pane holds a lone CR and a lone LF, to
// show their marks; with --long-line it holds one line too long to be shown uncut, scrolled
// to where its first piece ends; with --changes the picture is of the changes window beside
// it, showing what the conversion replaced.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "converter/window/app_icon.h"
#include "converter/window/changes_presenter.h"
#include "converter/window/changes_view.h"
#include "converter/window/converter_dialog.h"
#include "converter/window/desktop_services.h"
#include "converter/window/text_pane.h"

namespace {

// Opens the one file it was given, as if the user had chosen it.
class ChosenFile : public vornel::converter::DesktopServices {
 public:
  explicit ChosenFile(QString file) : file_(std::move(file)) {}
  vornel::converter::FileChoice ChooseFileToOpen(QWidget*) override { return {file_, {}}; }
  vornel::converter::FileChoice ChooseFileToSave(QWidget*, vornel::platform::CodePage) override {
    return {};
  }
  void OpenUrl(const QUrl&) override {}

 private:
  QString file_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const bool loneBreaks = argc == 4 && std::string(argv[3]) == "--lone-breaks";
  const bool longLine = argc == 4 && std::string(argv[3]) == "--long-line";
  const bool changes = argc == 4 && std::string(argv[3]) == "--changes";
  if (argc != 3 && !loneBreaks && !longLine && !changes) {
    std::fprintf(stderr,
                 "usage: pad_screenshot REPO_DIR OUTPUT.png "
                 "[--lone-breaks|--long-line|--changes]\n");
    return 2;
  }
  const std::filesystem::path repo = argv[1];
  const QString output = QString::fromLocal8Bit(argv[2]);
  QApplication::setWindowIcon(vornel::converter::VornelpadIcon());
  // The pictures show the window as it first starts, whatever this user's settings hold.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

  ChosenFile desktop(QString::fromStdString((repo / "docs" / "sample.txt").string()));
  vornel::converter::ConverterDialog window(repo, desktop);
  window.show();
  const auto found =
      window.dictionaryList().findItems(QStringLiteral("hiragana-katakana"), Qt::MatchExactly);
  if (!found.isEmpty()) window.dictionaryList().setCurrentItem(found.first());
  window.actions().openText->trigger();
  QWidget* pictured = &window;
  if (changes) {
    window.actions().showChanges->setChecked(true);
    vornel::converter::ChangesView* view = window.changes().view();
    // Beside the window, over its right edge, as a user would put it.
    window.move(10, 10);
    view->setGeometry(window.frameGeometry().right() - 60, 90, 560, 380);
    pictured = view;
  }
  window.actions().convert->trigger();
  if (loneBreaks) {
    window.resultPane().setText(
        "CR LF の改行はふつうの改行です。\r\n"
        "辞書が入れた CR だけ\rと LF だけ\nは印で見えます。\r\n");
  }

  if (longLine) {
    std::string line;
    for (int i = 0; line.size() < 9000; ++i) {
      line += "<li class=\"item\">項目" + std::to_string(i) + "</li>";
    }
    vornel::converter::TextPane& pane = window.resultPane();
    pane.setText("一行に収まらない行は区切って見せます。\r\n" + line + "\r\n最後の行");
    // The end of the line's first piece, a little left of the pane's right edge.
    const QTextBlock piece = pane.document()->findBlockByNumber(1);
    pane.document()->documentLayout()->blockBoundingRect(piece);  // lays the piece out
    const QTextLine shown = piece.layout()->lineAt(0);
    const qreal end = shown.cursorToX(piece.length() - 1);
    pane.horizontalScrollBar()->setValue(static_cast<int>(end) - pane.viewport()->width() * 2 / 3);
  }

  int status = 1;
  QTimer::singleShot(800, [&] {
    const QRect frame = pictured == &window
                            ? window.frameGeometry()
                            : window.frameGeometry().united(pictured->frameGeometry());
    const QString crop = QStringLiteral("%1x%2+%3+%4")
                             .arg(frame.width())
                             .arg(frame.height())
                             .arg(frame.x())
                             .arg(frame.y());
    status = QProcess::execute(
        QStringLiteral("import"),
        {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"), crop, output});
    // Ends the window without the question about its unsaved text.
    QCoreApplication::exit(status);
  });
  window.exec();
  return status;
}
