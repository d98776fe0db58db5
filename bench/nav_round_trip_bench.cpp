// vornel_nav_round_trip_bench: times vornelnav's Convert on a real Qt WebEngine page (run it
// on the offscreen platform) against the page's own innerHTML round trip.
// Usage: vornel_nav_round_trip_bench [BODY_BYTES [PAIRS [RUNS]]]
// Builds a page of short paragraphs (2 MB, about 56k paragraphs by default) and a dictionary
// of PAIRS words of the text, then prints key=value lines with the median of RUNS runs:
//   in_page_serialize_ms   const html = document.body.innerHTML, in the page
//   in_page_round_trip_ms  document.body.innerHTML = document.body.innerHTML, in the page
//   in_page_round_trip_answered_ms  the same, from the program's call to the page's answer
//   gather_ms, write_ms    the Convert's read and write of the body on their own
//   engine_ms              the pairs applied to the body's HTML on their own (ApplyPairs)
//   write_plan_ms, runs    finding the runs of nodes the pairs changed, and how many
//                          (-1: the whole body is written)
//   convert_ms             click to 変換完了 with the dictionary
//   unchanged_ms           click to 変換完了 with a dictionary whose keys do not occur
//   empty_ms               click to 変換完了 with a dictionary of comments only
//   every_paragraph_ms     click to 変換完了 with a pair that changes every paragraph (the
//                          whole body is written)
//   nested_convert_ms      click to 変換完了 with the dictionary, the paragraphs inside two
//                          wrapper elements
//   common_word_ms         click to 変換完了 with a dictionary of common words (particles),
//                          which change the text of nearly every paragraph and no markup: the
//                          text nodes' data is changed in place; with how many paragraphs kept
//   common_word_ratio      common_word_ms / in_page_round_trip_ms
//   ratio                  convert_ms / in_page_round_trip_ms
// Exits 1 when a Convert fails or the converted page is not what the engine gives.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "bench/benchmark_dictionary.h"
#include "bench/japanese_text_generator.h"
#include "browser/engine/apply_pairs.h"
#include "browser/engine/convert_command.h"
#include "browser/engine/partial_body_write.h"
#include "browser/window/browser_view.h"
#include "browser/window/form1.h"
#include "browser/window/web_engine_setup.h"
#include "browser/window/web_page_document.h"
#include "platform/text_codec.h"

namespace {

constexpr int kTimeoutMs = 120000;

// Waits as the program's own event loop does, asleep until something arrives: a loop that
// spins would take a core from the page's renderer, on this machine one of two.
template <typename Done>
bool WaitFor(Done&& done) {
  QElapsedTimer timer;
  timer.start();
  QTimer wake;  // Looks at the clock now and then, for the timeout.
  wake.start(10);
  while (!done()) {
    if (timer.elapsed() > kTimeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

QVariant RunScript(QWebEnginePage* page, const QString& script,
                   quint32 world = QWebEngineScript::MainWorld) {
  std::optional<QVariant> result;
  page->runJavaScript(script, world, [&](const QVariant& value) { result = value; });
  WaitFor([&] { return result.has_value(); });
  return result.value_or(QVariant());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Paragraphs of about 8 characters each, so that 2 MB hold about 56k of them.
std::string MakeBody(const std::string& text) {
  std::string body;
  std::size_t start = 0;
  int paragraph = 0;
  while (start < text.size()) {
    std::size_t end = start;
    for (int characters = 0; end < text.size() && characters < 8; ++characters) {
      const auto lead = static_cast<unsigned char>(text[end]);
      end += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    std::string piece = text.substr(start, end - start);
    piece.erase(std::remove(piece.begin(), piece.end(), '\r'), piece.end());
    piece.erase(std::remove(piece.begin(), piece.end(), '\n'), piece.end());
    body += paragraph++ % 7 == 0 ? "<p class=\"note\">" : "<p>";
    body += piece;
    body += "</p>\n";
    start = end;
  }
  return body;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t bodyBytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000000;
  const std::size_t pairCount = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 83;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // gc() in the page, so that garbage an earlier step left (a whole replaced body, an earlier
  // page) is collected before a step is timed instead of in the middle of it.
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --js-flags=--expose-gc");
  vornel::browser::PrepareWebEngineProcess();
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  // The windows read their settings from a folder of the benchmark's own: a user's choice to
  // convert every loaded page would start a second Convert inside the timed one.
  QTemporaryDir settingsFolder;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
  vornel::browser::LoadBrowserResources();

  vornel::bench::JapaneseTextGenerator generator(3);
  const std::string text = generator.Generate(bodyBytes * 55 / 100);
  std::string body = MakeBody(text);
  const auto dictionary =
      vornel::bench::MakeBenchmarkDictionary(generator, text, pairCount, 1.0, 4);

  vornel::browser::Pairs pairs;
  for (const auto& [key, value] : dictionary) {
    pairs.Keys.push_back(vornel::platform::Utf8ToUtf16(key));
    pairs.Values.push_back(vornel::platform::Utf8ToUtf16(value));
  }
  pairs.Count = static_cast<std::int32_t>(dictionary.size());

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vornel-nav-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "dic");
  const auto write = [](const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  write(folder / "dic" / "a-pairs.dic", vornel::bench::FormatDictionaryFile(dictionary));
  write(folder / "dic" / "b-unchanged.dic", "\xE2\x98\x83\xE2\x98\x83\tx\r\n");
  write(folder / "dic" / "c-empty.dic", "# nothing\r\n");
  write(folder / "dic" / "d-every.dic", "</p>\t\xE3\x80\x82</p>\r\n");
  // の ノ, に ニ, は ハ, を ヲ
  write(folder / "dic" / "e-common.dic",
        "\xE3\x81\xAE\t\xE3\x83\x8E\r\n\xE3\x81\xAB\t\xE3\x83\x8B\r\n"
        "\xE3\x81\xAF\t\xE3\x83\x8F\r\n\xE3\x82\x92\t\xE3\x83\xB2\r\n");
  const std::string head = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>";
  write(folder / "page.html", head + body + "</body></html>");
  // The same paragraphs inside the wrappers most pages keep their text in.
  write(folder / "nested.html",
        head + "<div id=\"main\"><article>" + body + "</article></div></body></html>");

  auto* window = new vornel::browser::Form1(folder / "dic");
  window->show();
  QWebEnginePage* page = window->webBrowser()->page();
  auto* list = window->findChild<QListWidget*>(QStringLiteral("File1"));
  auto* status = window->findChild<QLabel*>(QStringLiteral("lbStatus"));
  QAction* convert = window->findChild<QAction*>(QStringLiteral("mnuReplace"));
  const QString converted =
      QString::fromStdU16String(std::u16string(vornel::browser::kStatusConverted));
  const QString failed = QString::fromStdU16String(std::u16string(vornel::browser::kStatusFailed));

  const auto load = [&](const char* file = "page.html") {
    bool loaded = false;
    const auto connection =
        QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    page->load(QUrl::fromLocalFile(QString::fromStdString((folder / file).string())));
    WaitFor([&] { return loaded; });
    QObject::disconnect(connection);
  };
  // Lets the page finish laying out what the last step changed and collect its garbage, so
  // that no step is charged with the one before it.
  // The page goes on sweeping for 50-70 ms after gc() answers, and the first script after it
  // waits for that: an empty script in the isolated world takes that wait here.
  const auto settle = [&] {
    RunScript(page, QStringLiteral("document.body.offsetHeight; if (typeof gc === 'function') "
                                   "{ gc(); gc(); } typeof gc"));
    RunScript(page, QStringLiteral("true"), QWebEngineScript::ApplicationWorld);
  };
  // Click to 変換完了, in milliseconds; nothing when the Convert failed.
  const auto timeConvert = [&](int row) -> std::optional<double> {
    settle();
    list->setCurrentRow(row);
    status->setText(QString());
    QElapsedTimer timer;
    timer.start();
    convert->trigger();
    WaitFor([&] { return status->text() == converted || status->text() == failed; });
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (status->text() != converted) {
      std::cerr << "Convert failed: " << status->toolTip().toStdString() << "\n";
      return std::nullopt;
    }
    return ms;
  };
  const auto inPage = [&](const char* script) {
    settle();
    return RunScript(page, QString::fromLatin1("(function () { const t = performance.now(); %1; "
                                               "return performance.now() - t; })()")
                               .arg(QLatin1String(script)))
        .toDouble();
  };

  load();
  const std::u16string original =
      RunScript(page, QStringLiteral("document.body.innerHTML")).toString().toStdU16String();
  std::vector<double> serialize, roundTrip, roundTripAnswered, gather, writeBack, convertMs,
      unchangedMs, emptyMs, everyMs, nestedMs, commonMs;
  bool ok = true;
  double engineMs = 0;
  double planMs = 0;
  long long runCount = 0;
  int nestedKept = 0;
  int commonKept = 0;
  int paragraphs = 0;
  for (int run = 0; run < runs && ok; ++run) {
    serialize.push_back(inPage("const html = document.body.innerHTML"));
    roundTrip.push_back(inPage("document.body.innerHTML = document.body.innerHTML"));
    settle();
    {
      QElapsedTimer timer;
      timer.start();
      RunScript(page, QStringLiteral("document.body.innerHTML = document.body.innerHTML; true"));
      roundTripAnswered.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }

    // On a page as freshly loaded as the Convert's: the round trips above leave the page with
    // garbage to collect, which may land in any later step.
    load();
    vornel::browser::WebPageDocument document(page);
    std::optional<vornel::browser::PageDocument::GatheredBodies> gathered;
    settle();
    QElapsedTimer timer;
    timer.start();
    document.GatherBodies([&](vornel::browser::PageDocument::GatheredBodies bodies) {
      gathered = std::move(bodies);
    });
    WaitFor([&] { return gathered.has_value(); });
    gather.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    // What the Convert writes: the body as the pairs convert it.
    std::vector<vornel::browser::PageDocument::BodyWrite> writes;
    for (std::size_t i = 0; i < gathered->bodies.size(); ++i) {
      writes.push_back({i, gathered->bodies[i]});
      vornel::browser::ApplyPairs(writes.back().html, pairs);
    }
    bool written = false;
    settle();
    timer.restart();
    document.WriteBodies(std::move(writes),
                         [&](vornel::browser::PageDocument::Written) { written = true; });
    WaitFor([&] { return written; });
    writeBack.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

    // On a page as freshly loaded as the reading's above, so that the two compare.
    load();
    const auto unchanged = timeConvert(1);
    ok = ok && unchanged;
    if (unchanged) unchangedMs.push_back(*unchanged);

    load();
    const auto timed = timeConvert(0);
    ok = ok && timed.has_value();
    if (timed) convertMs.push_back(*timed);
    if (run == 0) {
      std::u16string expected = original;
      QElapsedTimer engineTimer;
      engineTimer.start();
      vornel::browser::ApplyPairs(expected, window->pairs());
      engineMs = static_cast<double>(engineTimer.nsecsElapsed()) / 1e6;
      QElapsedTimer planTimer;
      planTimer.start();
      const auto plan = vornel::browser::PlanPartialBodyWrite(original, expected);
      planMs = static_cast<double>(planTimer.nsecsElapsed()) / 1e6;
      runCount = plan ? static_cast<long long>(plan->edits.size()) : -1;
      if (RunScript(page, QStringLiteral("document.body.innerHTML")).toString().toStdU16String() !=
          expected) {
        std::cerr << "the converted page is not what the engine gives\n";
        ok = false;
      }
    }
    const auto empty = timeConvert(2);
    ok = ok && empty;
    if (empty) emptyMs.push_back(*empty);
    const auto every = timeConvert(3);
    ok = ok && every;
    if (every) everyMs.push_back(*every);

    load("nested.html");
    std::u16string nestedExpected;
    if (run == 0) {
      nestedExpected =
          RunScript(page, QStringLiteral("document.body.innerHTML")).toString().toStdU16String();
      RunScript(page, QStringLiteral("for (const p of document.querySelectorAll('p')) p.kept = "
                                     "true; true"));
    }
    const auto nested = timeConvert(0);
    if (run == 0) {
      nestedKept = RunScript(page, QStringLiteral("Array.from(document.querySelectorAll('p'))."
                                                  "filter(p => p.kept).length"))
                       .toInt();
    }
    ok = ok && nested;
    if (nested) nestedMs.push_back(*nested);
    if (run == 0) {
      vornel::browser::ApplyPairs(nestedExpected, window->pairs());
      if (RunScript(page, QStringLiteral("document.body.innerHTML")).toString().toStdU16String() !=
          nestedExpected) {
        std::cerr << "the converted nested page is not what the engine gives\n";
        ok = false;
      }
    }
    load();
    if (run == 0) {
      RunScript(page, QStringLiteral("for (const p of document.querySelectorAll('p')) p.kept = "
                                     "true; true"));
    }
    const auto common = timeConvert(4);
    ok = ok && common;
    if (common) commonMs.push_back(*common);
    if (run == 0) {
      paragraphs = RunScript(page, QStringLiteral("document.querySelectorAll('p').length")).toInt();
      commonKept = RunScript(page, QStringLiteral("Array.from(document.querySelectorAll('p'))."
                                                  "filter(p => p.kept).length"))
                       .toInt();
      std::u16string commonExpected = original;
      vornel::browser::ApplyPairs(commonExpected, window->pairs());
      if (commonExpected == original ||
          RunScript(page, QStringLiteral("document.body.innerHTML")).toString().toStdU16String() !=
              commonExpected) {
        std::cerr << "the page converted with common words is not what the engine gives\n";
        ok = false;
      }
    }
    load();
  }
  delete window;
  std::filesystem::remove_all(folder);
  if (!ok || convertMs.empty()) return 1;

  std::cout << "body_bytes=" << vornel::platform::Utf16ToUtf8(original).size()
            << " body_units=" << original.size() << " pairs=" << dictionary.size() << "\n"
            << "in_page_serialize_ms=" << Median(serialize) << "\n"
            << "in_page_round_trip_ms=" << Median(roundTrip) << "\n"
            << "in_page_round_trip_answered_ms=" << Median(roundTripAnswered) << "\n"
            << "gather_ms=" << Median(gather) << "\n"
            << "write_ms=" << Median(writeBack) << "\n"
            << "engine_ms=" << engineMs << "\n"
            << "write_plan_ms=" << planMs << " runs=" << runCount << "\n"
            << "convert_ms=" << Median(convertMs) << "\n"
            << "unchanged_ms=" << Median(unchangedMs) << "\n"
            << "empty_ms=" << Median(emptyMs) << "\n"
            << "every_paragraph_ms=" << Median(everyMs) << "\n"
            << "nested_convert_ms=" << Median(nestedMs) << " (paragraphs kept " << nestedKept
            << ")\n"
            << "common_word_ms=" << Median(commonMs) << " (paragraphs kept " << commonKept << " of "
            << paragraphs << ")\n"
            << "ratio=" << Median(convertMs) / Median(roundTrip) << "\n"
            << "common_word_ratio=" << Median(commonMs) / Median(roundTrip) << "\n";
  return 0;
}
