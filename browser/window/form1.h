#pragma once

#include <functional>

#include <filesystem>
#include <memory>
#include <string_view>

#include <QMainWindow>

#include "browser/engine/convert_command.h"
#include "browser/window/form_layout.h"
#include "platform/dictionary_search.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;

namespace vornel::browser {

class BackgroundWorkRunner;
class BrowserView;
class FindBar;

// One browser window: the dictionary list File1 at the left, the address box Combo1 above
// the page WebBrowser1, the status line lbStatus below, and a menu bar of navigation
// commands, Convert, the tools (converting on load, find in page, zoom) and the About box.
// The usual browser keys work (BrowserKeys); size, position, zoom and converting on load are
// kept across starts (NavSettings). A page that opens a window gets a new Form1.
// Windows delete themselves when closed; the process ends with its last window.
//
// The controls and menu actions carry their names as object names ("File1", "mnuReplace"...).
class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  // dictionaryFolder: the program's own dictionary folder (the program passes the "dic"
  // folder beside itself), searched first; the list shows the ".dic" files that the
  // dictionary search finds from there (platform::DictionarySearch). With none, the list
  // is empty and Convert fails with the failure status.
  explicit Form1(std::filesystem::path dictionaryFolder, QWidget* parent = nullptr);
  ~Form1() override;

  // The number of windows that have loaded and not yet unloaded, in this process.
  static int WindowCount();

  // The address the home command opens: the user guide shipped inside the program.
  static QUrl HomePage();

  // For tests: every work a window of this process starts from now on is first passed
  // through wrap (null: run as it is), so that a test can hold a work running on purpose.
  static void WrapWorkForTesting(std::function<Work(Work)> wrap);

  BrowserView* webBrowser() const { return webBrowser1_; }
  // The pairs the last Convert of this window read.
  const Pairs& pairs() const { return convert_->pairs(); }
  // Where the controls are, in twips, as the last layout left them.
  const Form1Layout& layout() const { return layout_; }

 signals:
  // A page of this window had a new window opened for it.
  void newWindowOpened(vornel::browser::Form1* window);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void createMenus();
  // The keys every browser has, find in page, zoom, converting on load and the settings kept.
  void addBrowserTools(QMenu* tools);
  void connectPage();
  void applyLayout();

  void Form_Load();
  void Form_Unload();
  void Form_Resize();
  void Combo1_Click();
  void Combo1_KeyPress();
  void WebBrowser1_StatusTextChange(const QString& text);
  void WebBrowser1_DownloadComplete();
  BrowserView* WebBrowser1_NewWindow2();
  void mnuBack_Click();
  void mnuForward_Click();
  void mnuStop_Click();
  void mnuRefresh_Click();
  void mnuHome_Click();
  void mnuReplace_Click();
  void mnuVer_Click();

  void navigate(const QString& address);
  // The status line's text; a failure's reason goes with it as the status line's tooltip and
  // the window's accessible description, and is taken away by the next status.
  void setStatus(std::u16string_view text, std::string_view reason = {});
  void showStatus(const QString& text, const QString& reason);

  std::filesystem::path dictionaryFolder_;
  platform::DictionarySearch dictionarySearch_;
  QListWidget* File1_ = nullptr;
  QComboBox* Combo1_ = nullptr;
  BrowserView* webBrowser1_ = nullptr;
  QLabel* lbStatus_ = nullptr;
  QWidget* client_ = nullptr;
  FindBar* findBar_ = nullptr;
  Form1Layout layout_;
  bool unloaded_ = false;
  // Closed while its Convert was loading: deleted when that load has ended.
  bool deleteWhenLoadEnds_ = false;
  // Set while Enter in the address box is being handled, whose own navigation stands for
  // any activation the combo box reports for the same key.
  bool handlingEnter_ = false;
  // The page as Convert sees it, handed to every Convert, which keeps it until the next.
  std::shared_ptr<PageDocument> document_;
  // Applies Convert's pairs to the page on a worker thread; outlives the command.
  std::unique_ptr<BackgroundWorkRunner> workRunner_;
  std::unique_ptr<ConvertCommand> convert_;
};

}  // namespace vornel::browser
