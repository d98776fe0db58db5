// How vornelpad's window answers while it converts a large text (20 MB by default): the text
// is loaded into the source pane, F5 converts it, and a timer that should fire every 10 ms
// measures how late the window's thread handles it, from the moment F5 is pressed until the
// result shows (reading the text out of the pane, the conversion on its worker thread with
// its progress dialog, and putting the result in). The target is an answer within 100 ms
// throughout. Runs the real window on the offscreen platform.
//
//   pad_large_text_bench [MEGABYTES]   (default 20)

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "converter/window/converter_dialog.h"
#include "converter/window/desktop_services.h"
#include "converter/window/text_pane.h"

namespace {

using vornel::converter::ConverterDialog;

class NoDesktop : public vornel::converter::DesktopServices {
 public:
  vornel::converter::FileChoice ChooseFileToOpen(QWidget*) override { return {}; }
  vornel::converter::FileChoice ChooseFileToSave(QWidget*, vornel::platform::CodePage) override {
    return {};
  }
  void OpenUrl(const QUrl&) override {}
};

// Japanese prose in lines of about 60 characters, CR LF as the panes hold it.
std::string Prose(std::size_t bytes) {
  const std::string lines[] = {
      "きょうは よい てんきなので、かわの ほとりを さんぽしました。\r\n",
      "ひらがなと カタカナと 漢字が まざった ぶんしょうを へんかんします。\r\n",
      "The quick brown fox は すばやく はしりました。12345 67890\r\n",
  };
  std::string text;
  text.reserve(bytes + 128);
  for (std::size_t n = 0; text.size() < bytes; ++n) text += lines[n % 3];
  return text;
}

// Every time the window's thread got to a 10 ms timer, from start() to stop().
class LatencyProbe {
 public:
  LatencyProbe() {
    timer_.setInterval(10);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }
  void start() {
    gaps_.clear();
    clock_.start();
    last_ = 0;
    timer_.start();
  }
  void stop() {
    Tick();
    timer_.stop();
  }
  // Milliseconds between two answers, less the 10 ms the timer waits by itself.
  double Worst() const { return gaps_.empty() ? 0 : *std::max_element(gaps_.begin(), gaps_.end()); }
  double Percentile(double p) const {
    if (gaps_.empty()) return 0;
    std::vector<double> sorted = gaps_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1))];
  }
  std::size_t Over(double ms) const {
    return static_cast<std::size_t>(
        std::count_if(gaps_.begin(), gaps_.end(), [ms](double gap) { return gap > ms; }));
  }

 private:
  void Tick() {
    const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    gaps_.push_back(std::max(0.0, now - last_ - 10.0));
    last_ = now;
  }
  QTimer timer_;
  QElapsedTimer clock_;
  double last_ = 0;
  std::vector<double> gaps_;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root;
  // Nothing the user's settings remembered (zoom, wrap) changes the figures.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.path());
  QApplication application(argc, argv);
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 20.0;
  const auto size = static_cast<std::size_t>(megabytes * 1024 * 1024);

  const std::filesystem::path start(root.path().toStdString());
  std::filesystem::create_directory(start / "dic");
  std::ofstream(start / "dic" / "kana.dic")
      << "ひらがな\tヒラガナ\nか\tカ\nな\tナ\nは\tハ\nを\tヲ\nし\tシ\nま\tマ\nた\tタ\n";

  NoDesktop desktop;
  ConverterDialog window(start, desktop);
  window.resize(900, 600);
  window.show();
  window.activateWindow();
  QApplication::processEvents();

  const std::string text = Prose(size);
  std::printf("%.1f MB of Japanese prose in lines of about 60 characters\n",
              static_cast<double>(text.size()) / 1048576.0);

  LatencyProbe probe;
  QElapsedTimer timer;
  timer.start();
  probe.start();
  window.sourcePane().setText(text);
  QApplication::processEvents();
  probe.stop();
  std::printf("%-36s %9.0f ms, window's worst answer %6.0f ms\n", "load into the source pane",
              static_cast<double>(timer.elapsed()), probe.Worst());

  timer.restart();
  probe.start();
  // F5 as the menu key sends it; the window's thread keeps handling events inside.
  window.Convert();
  probe.stop();
  const double total = static_cast<double>(timer.elapsed());
  std::printf("%-36s %9.0f ms (result %.1f MB)\n", "F5 until the result shows", total,
              static_cast<double>(window.resultPane().text().size()) / 1048576.0);
  std::printf("%-36s %9.0f ms worst, %.0f ms at the 99th percentile, %zu answers over 100 ms\n",
              "window's answer during F5", probe.Worst(), probe.Percentile(0.99), probe.Over(100));
  std::printf("target: every answer within 100 ms: %s\n", probe.Worst() <= 100 ? "met" : "MISSED");

  // Where the time of the window's thread goes: the two moves of text that run on it.
  timer.restart();
  const std::string readBack = window.sourcePane().text();
  std::printf("%-36s %9.0f ms\n", "of which: read the source pane",
              static_cast<double>(timer.elapsed()));
  const std::string result = window.resultPane().text();
  timer.restart();
  window.resultPane().setText(result);
  QApplication::processEvents();
  std::printf("%-36s %9.0f ms\n", "of which: put the result in its pane",
              static_cast<double>(timer.elapsed()));
  if (readBack != text) std::printf("the source pane did not read back unchanged\n");
  return 0;
}
