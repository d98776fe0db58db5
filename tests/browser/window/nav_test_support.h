#pragma once

#include <memory>
#include <ostream>
#include <string_view>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include "browser/window/form1.h"
#include "tests/support/temporary_folder.h"

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QWebEnginePage;

namespace vornel::test_support {

// How long a test waits for the page or the engine before it gives up.
inline constexpr int kWaitMs = 10000;

// The body HTML of every document of the page, depth-first through frames as Convert
// visits them (a document's own body, then its frames'; a frameset has no body); a frame that
// cannot be reached reads as "<unreachable>", one with neither body nor frames as "<no body>".
// Read in the page's own script world, apart from the one Convert uses.
QStringList BodiesOf(QWebEnginePage* page);

// Runs a script in the page's main world and waits for its result.
QVariant RunScript(QWebEnginePage* page, const QString& script);

// A browser window over a dictionary folder of the test's own.
class NavFixture {
 public:
  NavFixture();
  ~NavFixture();

  // Writes a dictionary file (raw bytes) into the window's dictionary folder.
  void writeDictionary(const std::string& name, std::string_view bytes);
  // Opens a window on the folder; by default, the dictionaries written so far are listed.
  browser::Form1* openWindow();

  // Loads a URL, or HTML from memory with a base URL, and waits until it is shown.
  bool load(const QUrl& url);
  bool setHtml(const QString& html, const QUrl& baseUrl = QUrl("http://127.0.0.1:1/"));

  // Chooses the dictionary in the list, triggers Convert, and waits for its last status.
  QString convertWith(const QString& dictionary, int waitMs = kWaitMs);

  QString status() const;
  QListWidget* file1() const;
  QComboBox* combo1() const;
  QLabel* lbStatus() const;
  QAction* menuAction(const char* name) const;
  QWebEnginePage* page() const;

  TemporaryFolder folder;
  QPointer<browser::Form1> window;
};

// The Convert command's status texts.
QString ConvertingStatus();
QString ConvertedStatus();
QString FailedStatus();

}  // namespace vornel::test_support
