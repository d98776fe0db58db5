/*
 * Builds the converter window and carries out its commands. The constructor builds the menu and
 * the panes, connects each action to its command method, sizes everything from dialog units and
 * fills the dictionary list once. Each conversion command goes through RunConversion, which
 * reloads the selected dictionary into pairs_ and hands the work to ConvertInBackground; that
 * method disables every command while the BackgroundConversion runs. The sourceUnkept_ and
 * resultUnkept_ flags are set by any edit and cleared by open, save or copy, and they decide
 * whether closing asks first.
 */
#include "converter/window/converter_dialog.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QTextDocument>
#include <algorithm>
#include <exception>
#include <vector>

#include "converter/engine/conversion_orders.h"
#include "converter/engine/dictionary_loader.h"
#include "converter/window/about_dialog.h"
#include "converter/window/app_icon.h"
#include "converter/window/desktop_services.h"
#include "converter/window/dialog_font.h"
#include "converter/window/dictionary_list.h"
#include "converter/window/message_wrapping.h"
#include "converter/window/pane_layout.h"
#include "converter/window/text_mode_text.h"
#include "converter/window/text_pane.h"
#include "platform/code_page.h"
#include "platform/dictionary_folder.h"
#include "platform/dictionary_search.h"
#include "platform/file_error.h"
#include "platform/text_file.h"

namespace vornel::converter {
namespace {

// The window title, also used as the title of every message box.
const QString kTitle = QStringLiteral("Vornelpad");
// HomePageUrl looks for this name beside the program first, then in the installed guide folder.
const char* const kGuideFileName = "vornelpad-guide.html";
// An Esc this soon after a conversion ended was pressed for its progress dialog.
constexpr qint64 kStrayEscapeMilliseconds = 1000;

// A function-local static shared by every dialog in the process, so one WrapWorkForTesting call
// affects all of them. An empty function means work runs unwrapped, and the value stays until it
// is set again.
std::function<background::Work(background::Work)>& WorkWrapperForTesting() {
  static std::function<background::Work(background::Work)> wrap;
  return wrap;
}

// The window's layout in dialog units.
constexpr PixelRect kClientArea{0, 0, 267, 230};
constexpr PixelRect kListArea{0, 0, 85, 230};
constexpr PixelRect kSourceArea{85, 0, 182, 129};
// Both panes start at x 85 and are 182 wide, so 85 + 182 fills the 267-unit client width. The
// source pane ends at 129 and the result pane starts at 130, which leaves a one-unit gap.
constexpr PixelRect kResultArea{85, 130, 182, 100};

// Negative sizes come from a client area smaller than the list or the source pane; such a
// control has no visible area.
void Move(QWidget& widget, const PixelRect& rect) {
  // Clamped so that Qt never gets a negative width or height; a width of -12 becomes 0.
  widget.setGeometry(rect.x, rect.y, std::max(0, rect.width), std::max(0, rect.height));
}

// A message box wraps its text only between words (see JoinWordsForWrapping).
QString WrappedAtWords(const QString& message) {
  return QString::fromStdU16String(JoinWordsForWrapping(message.toStdU16String()));
}

std::filesystem::path LocalPath(const QString& fileName) {
  // encodeName turns the name into the local file-system encoding, the byte form that
  // std::filesystem::path holds on POSIX.
  return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

}  // namespace

// dictionarySearch_ is declared after startDirectory_, so it is built from the moved-in member,
// never from the moved-from parameter.
ConverterDialog::ConverterDialog(std::filesystem::path startDirectory, DesktopServices& desktop,
                                 QWidget* parent)
    : QDialog(parent),
      startDirectory_(std::move(startDirectory)),
      dictionarySearch_(startDirectory_ / platform::kDictionaryFolderName),
      desktop_(desktop) {
  // Object names let each control be found by name with findChild.
  setObjectName(QStringLiteral("IDD_MAIN"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setWindowTitle(kTitle);
  setWindowIcon(VornelpadIcon());
  setFont(DialogFont());
  // The order matters: ConnectCommands needs the actions and panes that BuildControls creates, and
  // ApplyTemplateGeometry needs the controls it places.
  BuildControls();
  ConnectCommands();
  ApplyTemplateGeometry();
  FillDictionaryList();
  setAcceptDrops(true);
}

QListWidget& ConverterDialog::dictionaryList() const {
  return *dictionaryList_;
}

ConverterDialog::~ConverterDialog() {
  // Cancels a conversion still running when the window is destroyed without going through done.
  conversion_.Cancel();
}

void ConverterDialog::BuildControls() {
  menuBar_ = new QMenuBar(this);
  // Kept inside the window rather than in a desktop-wide menu bar, so that PlaceMenuAndClientArea
  // can size and place it.
  menuBar_->setNativeMenuBar(false);
  actions_ = BuildConverterMenu(*menuBar_, *this);

  // The controls sit in clientArea_ below the menu bar, so their dialog-unit positions count from
  // its top-left corner, not the window's.
  clientArea_ = new QWidget(this);
  dictionaryList_ = new DictionaryList(clientArea_);
  dictionaryList_->setObjectName(QStringLiteral("IDC_DICTIONARY_LIST"));

  sourcePane_ = new TextPane(clientArea_);
  sourcePane_->setObjectName(QStringLiteral("IDC_SOURCE_EDIT"));
  resultPane_ = new TextPane(clientArea_);
  resultPane_->setObjectName(QStringLiteral("IDC_RESULT_EDIT"));
  setTabOrder(dictionaryList_, sourcePane_);
  setTabOrder(sourcePane_, resultPane_);
}

void ConverterDialog::ConnectCommands() {
  connect(actions_.newText, &QAction::triggered, this, &ConverterDialog::NewText);
  connect(actions_.openText, &QAction::triggered, this, &ConverterDialog::OpenText);
  connect(actions_.saveText, &QAction::triggered, this, &ConverterDialog::SaveText);
  connect(actions_.quit, &QAction::triggered, this, &ConverterDialog::Quit);
  connect(actions_.convert, &QAction::triggered, this, &ConverterDialog::Convert);
  connect(actions_.reverseConvert, &QAction::triggered, this, &ConverterDialog::ReverseConvert);
  connect(actions_.convertSelection, &QAction::triggered, this, &ConverterDialog::ConvertSelection);
  connect(actions_.copyResult, &QAction::triggered, this, &ConverterDialog::CopyResult);
  connect(actions_.convertAgain, &QAction::triggered, this, &ConverterDialog::ConvertAgain);
  connect(actions_.about, &QAction::triggered, this, &ConverterDialog::ShowAbout);
  connect(actions_.homePage, &QAction::triggered, this, &ConverterDialog::OpenHomePage);
  // A file dropped on either pane opens in the source pane.
  for (TextPane* pane : {sourcePane_, resultPane_}) {
    connect(pane, &TextPane::fileDropped, this, &ConverterDialog::OpenFile);
  }
  // Any edit sets the flag, including setText from a command. Commands that count as keeping text
  // clear the flag after their edit, and that order is what makes the clearing stick.
  connect(sourcePane_->document(), &QTextDocument::contentsChanged, this,
          [this] { sourceUnkept_ = true; });
  connect(resultPane_->document(), &QTextDocument::contentsChanged, this,
          [this] { resultUnkept_ = true; });
}

void ConverterDialog::ApplyTemplateGeometry() {
  // Dialog units scale with the font, so the window keeps its proportions at any font size.
  const DialogUnits units = DialogUnitsOf(font());
  Move(*dictionaryList_, units.ToPixels(kListArea));
  Move(*sourcePane_, units.ToPixels(kSourceArea));
  Move(*resultPane_, units.ToPixels(kResultArea));
  const PixelRect client = units.ToPixels(kClientArea);
  // The window is the client area plus the menu height at that width, so a menu that wraps onto
  // more lines does not take room from the panes.
  resize(client.width, client.height + MenuHeight(client.width));
  PlaceMenuAndClientArea();
}

void ConverterDialog::FillDictionaryList() {
  for (const platform::DictionaryEntry& entry : dictionarySearch_.List()) {
    auto* item = new QListWidgetItem(QString::fromStdString(platform::DisplayFileName(entry.name)),
                                     dictionaryList_);
    // The file as the file system spells it, for loading.
    item->setData(Qt::UserRole, QByteArray::fromStdString(entry.file.string()));
  }
  // Selects the first dictionary so that a conversion can start without a choice; an empty list
  // stays unselected, and conversion then says so.
  if (dictionaryList_->count() > 0) dictionaryList_->setCurrentRow(0);
}

// The sizeHint height is a floor in case heightForWidth reports less.
int ConverterDialog::MenuHeight(int windowWidth) const {
  // A narrow window wraps the menu bar onto more lines.
  return std::max(menuBar_->heightForWidth(windowWidth), menuBar_->sizeHint().height());
}

void ConverterDialog::PlaceMenuAndClientArea() {
  const int menuHeight = MenuHeight(width());
  menuBar_->setGeometry(0, 0, width(), menuHeight);
  clientArea_->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
}

void ConverterDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceMenuAndClientArea();
  // PlaceMenuAndClientArea runs on every resize, the first one included; only the pane layout
  // skips it.
  if (!sizeSeen_) {
    sizeSeen_ = true;
    return;
  }
  LayOutPanes();
}

void ConverterDialog::LayOutPanes() {
  const PaneLayout layout =
      LayoutPanes(clientArea_->width(), clientArea_->height(), dictionaryList_->width());
  Move(*dictionaryList_, layout.list);
  Move(*sourcePane_, layout.source);
  Move(*resultPane_, layout.result);
}

void ConverterDialog::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Plain means no modifiers, except that keypad Enter carries KeypadModifier and still counts;
  // Ctrl+Enter, for example, falls through to QDialog.
  const bool plain = event->modifiers() == Qt::NoModifier ||
                     (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
  if (enter && plain) {
    // Enter that no control took ends the dialog, as its OK.
    accept();
    return;
  }
  // The timer is valid only after some conversion command has ended, so an Esc before any
  // conversion is handled normally.
  if (event->key() == Qt::Key_Escape && sinceConversionEnded_.isValid() &&
      sinceConversionEnded_.elapsed() < kStrayEscapeMilliseconds) {
    return;
  }
  QDialog::keyPressEvent(event);
}

void ConverterDialog::dragEnterEvent(QDragEnterEvent* event) {
  // openText is disabled only while a conversion runs, so a drag is then refused and the source
  // pane cannot change under the worker.
  if (actions_.openText->isEnabled() && !DroppedLocalFile(*event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
  }
}

void ConverterDialog::dropEvent(QDropEvent* event) {
  const QString file = DroppedLocalFile(*event->mimeData());
  if (!actions_.openText->isEnabled() || file.isEmpty()) return;
  event->acceptProposedAction();
  OpenFile(file);
}

void ConverterDialog::Convert() {
  RunConversion(ConversionOrder::Forward);
}

void ConverterDialog::ReverseConvert() {
  RunConversion(ConversionOrder::Reverse);
}

void ConverterDialog::ConvertSelection() {
  RunConversion(ConversionOrder::Selection);
}

void ConverterDialog::RunConversion(ConversionOrder order) {
  // The guard restarts the Esc timer on every way out: the early return when no dictionary loads,
  // a normal end, or an exception leaving the try.
  const auto ended = qScopeGuard([this] { sinceConversionEnded_.start(); });
  if (!LoadSelectedDictionaryOrTell()) return;
  // The worker reads pairs_ and the text owned here; neither changes until it has ended,
  // since every command is disabled until it has ended.
  try {
    RunLoadedConversion(order);
  } catch (const std::bad_alloc& error) {
    // Taking the text out of a pane or putting the result in ran out of memory.
    ShowUnexpectedError(error);
  }
}

void ConverterDialog::RunLoadedConversion(ConversionOrder order) {
  switch (order) {
    case ConversionOrder::Forward:
    case ConversionOrder::Reverse: {
      // The worker converts text in place; the result pane gets it only on Completed, so a cancel
      // or a failure leaves both panes as they were.
      std::string text = sourcePane_->text();
      if (ConvertInBackground([this, &text, order](const replacement::ProgressFn& progress) {
            return order == ConversionOrder::Forward ? ConvertForward(text, pairs_, progress)
                                                     : ConvertReverse(text, pairs_, progress);
          })) {
        resultPane_->setText(text);
      }
      break;
    }
    case ConversionOrder::Selection:
      // The selection is converted in place in piece; the lambda returns ConvertInBackground's
      // answer, true only on Completed, to replaceSelection.
      sourcePane_->replaceSelection([this](std::string& piece) {
        return ConvertInBackground([this, &piece](const replacement::ProgressFn& progress) {
          return ConvertSelectionText(piece, pairs_, progress);
        });
      });
      break;
  }
}

void ConverterDialog::WrapWorkForTesting(std::function<background::Work(background::Work)> wrap) {
  WorkWrapperForTesting() = std::move(wrap);
}

bool ConverterDialog::ConvertInBackground(background::Work work) {
  // A wrapper set by a test wraps the work first, so work it holds back still runs with every
  // command disabled.
  if (const auto& wrap = WorkWrapperForTesting()) work = wrap(std::move(work));
  SetCommandsEnabled(false);
  const BackgroundConversion::Result result = conversion_.Run(std::move(work));
  // Reached whatever the outcome of Run, so a cancelled or failed conversion also gives the
  // commands back.
  SetCommandsEnabled(true);
  // Only Failed is reported; a cancel from the progress dialog shows nothing.
  if (result.outcome == BackgroundConversion::Outcome::Failed) {
    ShowUnexpectedError(result.failure);
  }
  return result.outcome == BackgroundConversion::Outcome::Completed;
}

void ConverterDialog::SetCommandsEnabled(bool enabled) {
  for (QAction* action :
       {actions_.newText, actions_.openText, actions_.saveText, actions_.quit, actions_.convert,
        actions_.reverseConvert, actions_.convertSelection, actions_.copyResult,
        actions_.convertAgain, actions_.about, actions_.homePage}) {
    action->setEnabled(enabled);
  }
  // Read-only panes keep the user from editing the text the worker is reading.
  sourcePane_->setReadOnly(!enabled);
  resultPane_->setReadOnly(!enabled);
}

bool ConverterDialog::HasUnkeptText() const {
  // An empty pane never counts, even with its flag set; after NewText clears both panes, for
  // example, closing does not ask.
  return (sourceUnkept_ && !sourcePane_->document()->isEmpty()) ||
         (resultUnkept_ && !resultPane_->document()->isEmpty());
}

bool ConverterDialog::ConfirmClose() {
  if (!HasUnkeptText()) return true;
  QMessageBox box(QMessageBox::Question, kTitle, WrappedAtWords(QString::fromUtf8(kCloseQuestion)),
                  QMessageBox::NoButton, this);
  QPushButton* yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
  // One more stray key never closes the window.
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  // Any button other than the Yes-role one, or none, keeps the window open.
  return box.clickedButton() == yes;
}

void ConverterDialog::done(int result) {
  // A refused close returns before QDialog::done, so the window stays open and a running
  // conversion goes on.
  if (!ConfirmClose()) return;
  conversion_.Cancel();
  QDialog::done(result);
}

bool ConverterDialog::LoadSelectedDictionaryOrTell() {
  // An empty list and an empty selection get different messages; the first is built from
  // dictionarySearch_.
  if (dictionaryList_->count() == 0) {
    ShowInformation(QString::fromStdString(NoDictionaryInListMessage(dictionarySearch_)));
    return false;
  }
  const QList<QListWidgetItem*> selected = dictionaryList_->selectedItems();
  if (selected.isEmpty()) {
    ShowInformation(QString::fromUtf8(kNoSelectionMessage));
    return false;
  }
  // The path comes from the item's UserRole bytes, not its display text, so an entry whose shown
  // name differs from the file still loads the right file.
  const std::filesystem::path file =
      selected.first()->data(Qt::UserRole).toByteArray().toStdString();
  try {
    LoadDictionary(pairs_, file);
  } catch (const platform::FileError& error) {
    ShowFileError(FileTask::LoadDictionary, error);
    return false;
  } catch (const std::exception& error) {
    ShowUnexpectedError(error);
    return false;
  }
  return true;
}

void ConverterDialog::ConvertAgain() {
  // Both replacements set sourceUnkept_ through contentsChanged. The source flag then takes the
  // old result flag, since the moved text carries that state. resultUnkept_ stays set by the
  // clearing edit, but an empty pane never counts.
  const bool unkept = resultUnkept_;
  // One undoable edit in each pane: Ctrl+Z in the source pane brings its text back.
  sourcePane_->replaceAllUndoable(resultPane_->text());
  resultPane_->replaceAllUndoable("");
  sourceUnkept_ = unkept;
}

void ConverterDialog::CopyResult() {
  const std::string text = resultPane_->text();
  // Nothing is copied from an empty result, and the flags then stay as they were.
  if (text.empty()) return;
  QGuiApplication::clipboard()->setMimeData(ClipboardMimeData(text));
  // Copying counts as keeping the text of both panes, so closing no longer asks.
  sourceUnkept_ = false;
  resultUnkept_ = false;
}

void ConverterDialog::NewText() {
  sourcePane_->replaceAllUndoable("");
  resultPane_->replaceAllUndoable("");
  // With no file behind the text, Save writes LF breaks.
  savedLineBreak_ = LineBreak::Lf;
  if (dictionaryList_->count() > 0) dictionaryList_->setCurrentRow(0);
}

void ConverterDialog::OpenText() {
  const QString chosen = desktop_.ChooseFileToOpen(this);
  // An empty name ends the command with nothing changed.
  if (chosen.isEmpty()) return;
  OpenFile(chosen);
}

void ConverterDialog::OpenFile(const QString& fileName) {
  const std::filesystem::path path = LocalPath(fileName);
  std::vector<std::string> lines;
  LineBreak lineBreak = LineBreak::Lf;
  try {
    // The file is read twice, as lines in the system encoding and as raw bytes for its line break.
    // Both reads finish before any pane changes, so a failure in either leaves the window as it
    // was.
    lines = platform::ReadTextModeLines(path, platform::TextEncoding::System());
    lineBreak = LineBreakOfFile(platform::ReadFileBytes(path));
  } catch (const platform::FileError& error) {
    ShowFileError(FileTask::OpenText, error);
    return;
  } catch (const std::exception& error) {
    ShowUnexpectedError(error);
    return;
  }
  // setText sets sourceUnkept_ through contentsChanged; clearing the flag afterwards marks the
  // opened text as kept.
  sourcePane_->setText(JoinOpenedLines(lines));
  savedLineBreak_ = lineBreak;
  sourceUnkept_ = false;
}

void ConverterDialog::SaveText() {
  const QString chosen = desktop_.ChooseFileToSave(this);
  if (chosen.isEmpty()) return;
  try {
    // The result pane's text is saved, not the source's, with the last opened file's line break
    // and in the system code page.
    platform::WriteTextFile(LocalPath(chosen), SavedFileText(resultPane_->text(), savedLineBreak_),
                            platform::SystemCodePage());
  } catch (const platform::FileError& error) {
    ShowFileError(FileTask::SaveText, error);
    return;
  } catch (const std::exception& error) {
    ShowUnexpectedError(error);
    return;
  }
  // Only a successful write marks both panes as kept.
  sourceUnkept_ = false;
  resultUnkept_ = false;
}

void ConverterDialog::Quit() {
  // Quit goes through done, so it asks about unkept text and cancels a conversion like every other
  // way of closing.
  done(QDialog::Rejected);
}

void ConverterDialog::ShowAbout() {
  AboutDialog about(this);
  about.exec();
}

QUrl ConverterDialog::HomePageUrl() {
  // Beside the program in a build tree; in share/vornel where it is installed.
  const QDir programFolder(QCoreApplication::applicationDirPath());
  const QString guide = QString::fromLatin1(kGuideFileName);
  const QString installed =
      programFolder.filePath(QStringLiteral(VORNELPAD_INSTALLED_GUIDE_FOLDER "/") + guide);
  // The build-tree guide wins when it exists; the installed one is used only when it exists and
  // the build-tree one does not. With neither, the build-tree path is returned anyway.
  if (!QFileInfo::exists(programFolder.filePath(guide)) && QFileInfo::exists(installed)) {
    // cleanPath folds any "." or ".." steps out of the joined path.
    return QUrl::fromLocalFile(QDir::cleanPath(installed));
  }
  return QUrl::fromLocalFile(programFolder.filePath(guide));
}

void ConverterDialog::OpenHomePage() {
  desktop_.OpenUrl(HomePageUrl());
}

void ConverterDialog::ShowFileError(FileTask task, const platform::FileError& error) {
  ShowError(QString::fromStdString(FileErrorMessage(task, error)));
}

void ConverterDialog::ShowUnexpectedError(const std::exception& error) {
  ShowUnexpectedError(std::string(error.what()));
}

void ConverterDialog::ShowUnexpectedError(const std::string& what) {
  ShowError(QString::fromStdString(UnexpectedErrorMessage(what)));
}

void ConverterDialog::ShowError(const QString& message) {
  // The box is parented to this window, and exec blocks until it is closed.
  QMessageBox box(QMessageBox::Critical, kTitle, WrappedAtWords(message), QMessageBox::Ok, this);
  box.exec();
}

void ConverterDialog::ShowInformation(const QString& message) {
  QMessageBox box(QMessageBox::Information, kTitle, WrappedAtWords(message), QMessageBox::Ok, this);
  box.exec();
}

}  // namespace vornel::converter
