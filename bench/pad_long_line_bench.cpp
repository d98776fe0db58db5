// How vornelpad's window answers with one very long line in a pane (a minified HTML file):
// loading it, typing, moving the cursor, scrolling, converting it with F5, and the CPU the
// window burns while it idles with the focus in that pane. Runs the real window on the
// offscreen platform; every step includes the repaint it causes.
//
//   pad_long_line_bench [MEGABYTES]   (default 2)

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "converter/window/converter_dialog.h"
#include "converter/window/desktop_services.h"
#include "converter/window/text_pane.h"

namespace {

using vornel::converter::ConverterDialog;
using vornel::converter::TextPane;

class NoDesktop : public vornel::converter::DesktopServices {
 public:
  vornel::converter::FileChoice ChooseFileToOpen(QWidget*) override { return {}; }
  vornel::converter::FileChoice ChooseFileToSave(QWidget*, vornel::platform::CodePage) override {
    return {};
  }
  void OpenUrl(const QUrl&) override {}
};

// A minified page: tags, attributes and Japanese text with no line break at all.
std::string MinifiedHtml(std::size_t bytes) {
  const std::string piece =
      "<div class=\"item\"><a href=\"/page?id=42&amp;lang=ja\">ひらがなのリンク</a>"
      "<span>カタカナ text &lt;b&gt;</span></div>";
  std::string html = "<!DOCTYPE html><html><body>";
  while (html.size() < bytes) html += piece;
  return html + "</body></html>";
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Milliseconds for the step and the repaint it causes.
double Time(TextPane& pane, const std::function<void()>& step) {
  QElapsedTimer timer;
  timer.start();
  step();
  QApplication::processEvents();
  pane.viewport()->repaint();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void Key(QWidget& target, Qt::Key key, const QString& text = {},
         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(&target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(&target, &release);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 2.0;
  const auto size = static_cast<std::size_t>(megabytes * 1024 * 1024);

  QTemporaryDir root;
  // The window's remembered options (wrapping, zoom) come from the benchmark's own folder.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.path());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root.path());
  const std::filesystem::path start(root.path().toStdString());
  std::filesystem::create_directory(start / "dic");
  std::ofstream(start / "dic" / "tags.dic") << "div\tsection\nspan\tem\nひらがな\tヒラガナ\n";

  NoDesktop desktop;
  ConverterDialog window(start, desktop);
  window.resize(900, 600);
  window.show();
  window.activateWindow();
  QApplication::processEvents();
  TextPane& pane = window.sourcePane();
  pane.setFocus();

  const std::string line = MinifiedHtml(size);
  std::printf("one line of %.2f MB (%zu bytes)\n", static_cast<double>(line.size()) / 1048576.0,
              line.size());
  std::printf("%-34s %10.1f ms\n", "load into the pane", Time(pane, [&] { pane.setText(line); }));

  double worst = 0;
  const auto report = [&](const char* what, double ms) {
    worst = std::max(worst, ms);
    std::printf("%-34s %10.1f ms\n", what, ms);
  };
  report("type a character at the start", Time(pane, [&] { Key(pane, Qt::Key_A, "a"); }));
  report("cursor right", Time(pane, [&] { Key(pane, Qt::Key_Right); }));
  report("End (end of the shown line)", Time(pane, [&] { Key(pane, Qt::Key_End); }));
  report("type a character there", Time(pane, [&] { Key(pane, Qt::Key_B, "b"); }));
  report("cursor left", Time(pane, [&] { Key(pane, Qt::Key_Left); }));
  report("Home (start of the shown line)", Time(pane, [&] { Key(pane, Qt::Key_Home); }));
  report("Ctrl+End (end of the text)",
         Time(pane, [&] { Key(pane, Qt::Key_End, {}, Qt::ControlModifier); }));
  report("type a character at the end", Time(pane, [&] { Key(pane, Qt::Key_C, "c"); }));
  report("Ctrl+Home (start of the text)",
         Time(pane, [&] { Key(pane, Qt::Key_Home, {}, Qt::ControlModifier); }));
  QScrollBar& across = *pane.horizontalScrollBar();
  report("scroll to the middle", Time(pane, [&] { across.setValue(across.maximum() / 2); }));
  report("scroll one page right",
         Time(pane, [&] { across.setValue(across.value() + across.pageStep()); }));
  QScrollBar& down = *pane.verticalScrollBar();
  report("scroll down to the middle", Time(pane, [&] { down.setValue(down.maximum() / 2); }));
  report("scroll one page down",
         Time(pane, [&] { down.setValue(down.value() + down.pageStep()); }));
  std::printf("%-34s %10.1f ms\n", "slowest of the steps above", worst);

  const double converted = Time(window.resultPane(), [&] { window.Convert(); });
  std::printf("%-34s %10.1f ms (result %zu bytes)\n", "F5 (convert, show the result)", converted,
              window.resultPane().text().size());

  // The same amount of text as ordinary short lines: holding long lines in pieces must cost
  // such texts nothing noticeable.
  std::string lines;
  while (lines.size() < size) lines += "<li><a href=\"/page\">ひらがなのリンク</a></li>\r\n";
  TextPane& other = window.resultPane();
  std::printf("%-34s %10.1f ms\n", "load short lines of the same size",
              Time(other, [&] { other.setText(lines); }));
  // Only the reading: nothing is repainted.
  QElapsedTimer reading;
  reading.start();
  const bool same = other.text() == lines;
  std::printf("%-34s %10.1f ms\n", "read them back",
              static_cast<double>(reading.nsecsElapsed()) / 1e6);
  if (!same) std::printf("the short lines did not read back unchanged\n");

  // Idle with the focus in the pane: the cursor blinks, nothing else happens.
  const double cpuBefore = CpuSeconds();
  QElapsedTimer idle;
  idle.start();
  QEventLoop loop;
  QTimer::singleShot(3000, &loop, &QEventLoop::quit);
  loop.exec();
  const double cpu = (CpuSeconds() - cpuBefore) / (static_cast<double>(idle.elapsed()) / 1000.0);
  std::printf("%-34s %10.1f %%\n", "idle CPU, focus in the pane", cpu * 100.0);
  return 0;
}
