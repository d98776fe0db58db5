#include "browser/window/form1.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include "browser/window/address_text.h"
#include "browser/window/background_work_runner.h"
#include "browser/window/browser_view.h"
#include "browser/window/web_page_document.h"
#include "desktop/program_icon.h"
#include "platform/dictionary_folder.h"
#include "platform/dictionary_search.h"
#include "vornel_version.h"

namespace vornel::browser {

namespace {

int windowCount = 0;

constexpr float kTwipsPerInch = 1440;

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

int TwipsToPixels(float twips, double dotsPerInch) {
  return static_cast<int>(std::lround(static_cast<double>(twips) * dotsPerInch / kTwipsPerInch));
}

float PixelsToTwips(int pixels, double dotsPerInch) {
  return static_cast<float>(static_cast<double>(pixels) * kTwipsPerInch / dotsPerInch);
}

// Converts edges rather than sizes, so that controls that end on the same twip end on the
// same pixel.
QRect TwipsToPixels(const TwipsRect& rect, double dpiX, double dpiY) {
  const int left = TwipsToPixels(rect.left, dpiX);
  const int top = TwipsToPixels(rect.top, dpiY);
  return {left, top, TwipsToPixels(rect.right(), dpiX) - left,
          TwipsToPixels(rect.bottom(), dpiY) - top};
}

std::function<Work(Work)>& workWrapperForTesting() {
  static std::function<Work(Work)> wrap;
  return wrap;
}

}  // namespace

void Form1::WrapWorkForTesting(std::function<Work(Work)> wrap) {
  workWrapperForTesting() = std::move(wrap);
}

Form1::Form1(std::filesystem::path dictionaryFolder, QWidget* parent)
    : QMainWindow(parent),
      dictionaryFolder_(std::move(dictionaryFolder)),
      dictionarySearch_(dictionaryFolder_) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Vornelnav"));
  setWindowIcon(desktop::ProgramIcon(QStringLiteral("vornelnav")));

  // The pairs are applied on a worker thread, so that a long page leaves the window
  // responsive; the status line shows how far they have got.
  workRunner_ = std::make_unique<BackgroundWorkRunner>([this](std::size_t done, std::size_t total) {
    setStatus(ConvertingStatusWithProgress(done, total));
  });
  convert_ = std::make_unique<ConvertCommand>(
      [this](std::u16string_view text, std::string_view reason) { setStatus(text, reason); },
      [] { QCoreApplication::processEvents(); }, platform::TextEncoding::ForDictionaries(),
      [runner = workRunner_.get()](Work work, WorkDone done) {
        if (workWrapperForTesting()) work = workWrapperForTesting()(std::move(work));
        runner->Run(std::move(work), std::move(done));
      });

  createControls();
  createMenus();
  connectPage();
  document_ = std::make_shared<WebPageDocument>(webBrowser1_->page());

  layout_ = DesignLayout();
  const float clientWidth = kDesignOuterWidth - kOuterWidthAllowance;
  const float clientHeight = kDesignOuterHeight - kOuterHeightAllowance;
  client_->setMinimumSize(TwipsToPixels(kMinimumClientWidth, logicalDpiX()),
                          TwipsToPixels(kMinimumClientHeight, logicalDpiY()));
  resize(TwipsToPixels(clientWidth, logicalDpiX()),
         TwipsToPixels(clientHeight, logicalDpiY()) + menuBar()->sizeHint().height());
  applyLayout();

  Form_Load();
}

Form1::~Form1() {
  // Ends this window's part in a running Convert before any control goes away, then stops
  // and waits for its work on the page.
  convert_.reset();
  workRunner_.reset();
  document_.reset();
  Form_Unload();
}

int Form1::WindowCount() {
  return windowCount;
}

QUrl Form1::HomePage() {
  return QUrl(QStringLiteral("qrc:/vornelnav/home.html"));
}

void Form1::createControls() {
  client_ = new QWidget(this);
  setCentralWidget(client_);
  client_->installEventFilter(this);

  File1_ = new QListWidget(client_);
  File1_->setObjectName(QStringLiteral("File1"));
  File1_->setSelectionMode(QAbstractItemView::SingleSelection);

  Combo1_ = new QComboBox(client_);
  Combo1_->setObjectName(QStringLiteral("Combo1"));
  Combo1_->setEditable(true);
  // The address list grows only through Enter (Combo1_KeyPress), never by itself, and
  // typing is not completed from it.
  Combo1_->setInsertPolicy(QComboBox::NoInsert);
  Combo1_->setCompleter(nullptr);
  Combo1_->setEditText(QStringLiteral("Combo1"));
  // Enter reaches the combo box, or its line edit when sent there directly.
  Combo1_->installEventFilter(this);
  Combo1_->lineEdit()->installEventFilter(this);
  connect(Combo1_, &QComboBox::activated, this, [this] { Combo1_Click(); });

  webBrowser1_ = new BrowserView(client_);
  webBrowser1_->setObjectName(QStringLiteral("WebBrowser1"));

  lbStatus_ = new QLabel(QStringLiteral("Label1"), client_);
  lbStatus_->setObjectName(QStringLiteral("lbStatus"));
  // Status texts come from pages (link addresses); they are never read as markup.
  lbStatus_->setTextFormat(Qt::PlainText);
  lbStatus_->setFrameStyle(QFrame::Box | QFrame::Plain);
  lbStatus_->setAutoFillBackground(true);
  QPalette palette = lbStatus_->palette();
  palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  palette.setColor(QPalette::WindowText, Qt::black);
  lbStatus_->setPalette(palette);
}

void Form1::createMenus() {
  const auto addCommand = [this](const char* name, const QString& text, void (Form1::*slot)()) {
    QAction* action = menuBar()->addAction(text);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, slot);
  };
  addCommand("mnuBack", QStringLiteral("戻る(&B)"), &Form1::mnuBack_Click);
  addCommand("mnuForward", QStringLiteral("進む(&F)"), &Form1::mnuForward_Click);
  addCommand("mnuStop", QStringLiteral("中止(&S)"), &Form1::mnuStop_Click);
  addCommand("mnuRefresh", QStringLiteral("更新(&R)"), &Form1::mnuRefresh_Click);
  addCommand("mnuHome", QStringLiteral("ホーム(&H)"), &Form1::mnuHome_Click);
  addCommand("mnuReplace", QStringLiteral("変換(&R)"), &Form1::mnuReplace_Click);

  QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  help->menuAction()->setObjectName(QStringLiteral("mnuHelp"));
  QAction* version = help->addAction(QStringLiteral("バージョン情報(&V)"));
  version->setObjectName(QStringLiteral("mnuVer"));
  connect(version, &QAction::triggered, this, &Form1::mnuVer_Click);
}

void Form1::connectPage() {
  webBrowser1_->setNewWindowRequest([this] { return WebBrowser1_NewWindow2(); });
  // The page control's status text: the link under the pointer and the load's progress.
  connect(webBrowser1_->page(), &QWebEnginePage::linkHovered, this,
          [this](const QString& url) { WebBrowser1_StatusTextChange(url); });
  connect(webBrowser1_, &QWebEngineView::loadStarted, this,
          [this] { WebBrowser1_StatusTextChange(QStringLiteral("ページを開いています...")); });
  connect(webBrowser1_, &QWebEngineView::loadProgress, this, [this](int percent) {
    WebBrowser1_StatusTextChange(QStringLiteral("ページを読み込んでいます (%1%)").arg(percent));
  });
  // The end of a load, told apart: a load the user stopped (中止) shows what had arrived.
  connect(webBrowser1_->page(), &QWebEnginePage::loadingChanged, this,
          [this](const QWebEngineLoadingInfo& info) {
            switch (info.status()) {
              case QWebEngineLoadingInfo::LoadStartedStatus:
                return;
              case QWebEngineLoadingInfo::LoadSucceededStatus:
                WebBrowser1_StatusTextChange(QStringLiteral("完了"));
                break;
              case QWebEngineLoadingInfo::LoadStoppedStatus:
                WebBrowser1_StatusTextChange(QStringLiteral("読み込みを中止しました"));
                break;
              case QWebEngineLoadingInfo::LoadFailedStatus:
                WebBrowser1_StatusTextChange(QStringLiteral("ページを表示できませんでした"));
                break;
            }
            WebBrowser1_DownloadComplete();
          });
}

void Form1::Form_Load() {
  // The list shows file names, extension included, sorted by them.
  std::vector<platform::DictionaryEntry> entries = dictionarySearch_.List();
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return platform::ListBoxOrder(a.fileName(), b.fileName());
  });
  for (const platform::DictionaryEntry& entry : entries) {
    auto* item =
        new QListWidgetItem(QString::fromStdString(platform::DisplayFileName(entry.fileName())));
    // The file as the file system spells it: a name that is not UTF-8 opens as listed.
    item->setData(Qt::UserRole, QByteArray::fromStdString(entry.file.string()));
    File1_->addItem(item);
  }
  if (File1_->count() > 0) {
    File1_->setCurrentRow(0);
  }
  // The page control's Offline setting has no counterpart in Qt WebEngine, which always
  // loads from the network (through its cache); pages load as in any browser.
  if (windowCount == 0) {
    webBrowser1_->setUrl(QUrl(QStringLiteral("about:blank")));
  }
  ++windowCount;
}

void Form1::Form_Unload() {
  if (!unloaded_) {
    unloaded_ = true;
    --windowCount;
  }
}

void Form1::closeEvent(QCloseEvent* event) {
  // Closing is never refused. A Convert of this window that is still loading stops at its
  // next pair line; its handler is then still on the stack, below the menu's own event
  // handling, so the window is deleted only once that handler has returned.
  event->accept();
  Form_Unload();
  convert_->Cancel();
  if (convert_->IsLoading()) {
    deleteWhenLoadEnds_ = true;
  } else {
    deleteLater();
  }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    Form_Resize();
  } else if (event->type() == QEvent::KeyPress && !handlingEnter_ && Combo1_ != nullptr &&
             (watched == Combo1_ || watched == Combo1_->lineEdit())) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Combo1_KeyPress();
      // The key goes on to the address box unchanged.
      QScopedValueRollback<bool> handling(handlingEnter_, true);
      QCoreApplication::sendEvent(watched, event);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void Form1::Form_Resize() {
  const double dpiX = logicalDpiX();
  const double dpiY = logicalDpiY();
  const float outerWidth = PixelsToTwips(client_->width(), dpiX) + kOuterWidthAllowance;
  const float outerHeight = PixelsToTwips(client_->height(), dpiY) + kOuterHeightAllowance;
  ResizeForm1(layout_, outerWidth, outerHeight);
  applyLayout();
}

void Form1::applyLayout() {
  const double dpiX = logicalDpiX();
  const double dpiY = logicalDpiY();
  TwipsRect file1 = layout_.file1;
  file1.height = VisibleFile1Height(layout_);
  File1_->setGeometry(TwipsToPixels(file1, dpiX, dpiY));
  Combo1_->setGeometry(TwipsToPixels(layout_.combo1, dpiX, dpiY));
  webBrowser1_->setGeometry(TwipsToPixels(layout_.webBrowser1, dpiX, dpiY));
  lbStatus_->setGeometry(TwipsToPixels(layout_.lbStatus, dpiX, dpiY));
}

void Form1::navigate(const QString& address) {
  // An address without a scheme is read as a user means it: example.com is a web site,
  // /home/user/page.html a file.
  const QUrl url = QUrl::fromUserInput(address.trimmed());
  if (url.isValid()) {
    webBrowser1_->setUrl(url);
  }
}

void Form1::Combo1_Click() {
  if (!handlingEnter_) {
    navigate(Combo1_->currentText());
  }
}

void Form1::Combo1_KeyPress() {
  const QString address = Combo1_->currentText();
  navigate(address);
  Combo1_->addItem(address);
}

void Form1::WebBrowser1_StatusTextChange(const QString& text) {
  showStatus(QLatin1Char(' ') + text, QString());
}

void Form1::WebBrowser1_DownloadComplete() {
  Combo1_->setEditText(AddressText(webBrowser1_->url()));
}

BrowserView* Form1::WebBrowser1_NewWindow2() {
  auto* window = new Form1(dictionaryFolder_);
  window->show();
  emit newWindowOpened(window);
  return window->webBrowser();
}

void Form1::mnuBack_Click() {
  // With nothing to go back to, this does nothing.
  webBrowser1_->back();
}

void Form1::mnuForward_Click() {
  webBrowser1_->forward();
}

void Form1::mnuStop_Click() {
  webBrowser1_->stop();
}

void Form1::mnuRefresh_Click() {
  // Refresh level 1 reloads what has expired and takes the rest from the cache.
  webBrowser1_->triggerPageAction(QWebEnginePage::Reload);
}

void Form1::mnuHome_Click() {
  webBrowser1_->setUrl(HomePage());
}

void Form1::mnuReplace_Click() {
  // With no entry selected the path names the program's folder itself, which cannot be
  // read as a dictionary: the command fails with its failure status.
  std::filesystem::path dictionary = dictionaryFolder_;
  if (const QListWidgetItem* selected = File1_->currentItem()) {
    dictionary = selected->data(Qt::UserRole).toByteArray().toStdString();
  }
  convert_->Run(dictionary, document_);
  // A Convert refused while this window's own load runs returns here too; only the
  // outermost one, whose load is over, may delete a window closed meanwhile.
  if (deleteWhenLoadEnds_ && !convert_->IsLoading()) {
    deleteLater();
  }
}

void Form1::mnuVer_Click() {
  auto* about = new QMessageBox(this);
  about->setObjectName(QStringLiteral("AboutBox"));
  about->setAttribute(Qt::WA_DeleteOnClose);
  about->setWindowTitle(QStringLiteral("バージョン情報"));
  about->setIconPixmap(windowIcon().pixmap(64, 64));
  about->setTextFormat(Qt::PlainText);
  about->setText(QStringLiteral("Vornelnav バージョン %1").arg(QString::fromLatin1(kVersion)));
  about->setInformativeText(QStringLiteral("Copyright © 2026 vornel の開発者\n%1 ライセンス")
                                .arg(QString::fromLatin1(kLicense)));
  about->setStandardButtons(QMessageBox::Ok);
  about->open();
}

void Form1::setStatus(std::u16string_view text, std::string_view reason) {
  showStatus(ToQString(text),
             QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())));
}

void Form1::showStatus(const QString& text, const QString& reason) {
  lbStatus_->setText(text);
  // The reason belongs to the text it explains: a later status takes it away again.
  lbStatus_->setToolTip(reason);
  lbStatus_->setAccessibleDescription(reason);
  setAccessibleDescription(reason);
}

}  // namespace vornel::browser
