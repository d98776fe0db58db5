// Loaded into an installed window program with LD_PRELOAD: once the program shows its
// dictionary list, writes the list's entries, one a line, to the file named by
// VORNEL_PROBE_OUTPUT and ends the process. The program itself stays as installed.
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTimer>
#include <cstdlib>

namespace {

constexpr int kPollMs = 50;
constexpr int kGiveUpMs = 60000;

QListWidget* ShownDictionaryList() {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* list = qobject_cast<QListWidget*>(widget);
    if (list == nullptr || !list->isVisible()) continue;
    if (list->objectName() == QLatin1String("IDC_DICTIONARY_LIST") ||
        list->objectName() == QLatin1String("File1")) {
      return list;
    }
  }
  return nullptr;
}

void WriteListAndExit(const QListWidget& list) {
  QFile output(QString::fromLocal8Bit(qgetenv("VORNEL_PROBE_OUTPUT")));
  if (!output.open(QIODevice::WriteOnly)) std::_Exit(4);
  for (int row = 0; row < list.count(); ++row) {
    output.write(list.item(row)->text().toUtf8() + '\n');
  }
  output.close();
  // The program's own shutdown (a web engine among others) is not what is tested.
  std::_Exit(0);
}

void StartProbe() {
  auto* poll = new QTimer(QCoreApplication::instance());
  auto* waited = new int(0);
  QObject::connect(poll, &QTimer::timeout, [waited] {
    if (QListWidget* list = ShownDictionaryList()) WriteListAndExit(*list);
    *waited += kPollMs;
    if (*waited > kGiveUpMs) std::_Exit(3);
  });
  poll->start(kPollMs);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
