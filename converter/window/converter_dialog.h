#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QUrl>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "converter/engine/pair_list.h"
#include "converter/window/background_conversion.h"
#include "converter/window/converter_menu.h"
#include "converter/window/converter_messages.h"
#include "converter/window/pad_text_file.h"
#include "converter/window/text_mode_text.h"
#include "platform/dictionary_search.h"

class QListWidget;
class QMenuBar;
class QSettings;

namespace vornel::platform {
class FileError;
}

namespace vornel::converter {

class ChangesPresenter;
class ConverterStatusBar;
class DesktopServices;
class DictionaryFolderWatcher;
class DictionaryList;
class PaneFind;
class PaneViewOptions;
class TextPane;

// The converter window: the dictionary list on the left, the source pane top right, the
// result pane bottom right, the menu with its eleven commands above them and the status bar
// below them.
//
// The list is filled from the dictionary search that starts at startDirectory/dic
// (then the user's and the installed folders), and again when those folders change.
// Conversions load the listed file again each time, whatever folder a file dialog went to
// since. A command
// that fails shows a message box and changes nothing: the panes and the loaded pairs
// stay as they were. The dialog is resizable; it ends with Exit, Esc, the close box, or
// Enter where no control takes it. While the panes hold text that was changed since it
// was opened, saved or copied, ending asks first (はい closes, いいえ keeps the window).
//
// A file dropped on the window or a pane opens as Open opens it. Save writes the code page,
// line break and final line break of the last opened file (for text that came from no
// file: the locale's code page and LF), or the code page chosen in its dialog; the status
// bar shows which. Save asks before it replaces an existing file. Every command that
// replaces a pane's text (Open, a drop, New, the conversions, Convert again) is one edit
// that Ctrl+Z in that pane undoes.
//
// The view menu finds text in the panes (Ctrl+F, F3), wraps their lines, zooms them, and
// shows what the last conversion changed (ChangesPresenter); the replacement counts of the
// last conversion are told in a label. The list follows the dictionary folders while the
// window is open, keeping the selected entry. The title names the file last opened or saved
// and marks unkept text with "*". The window's place and size, the view options and the
// selected dictionary are kept in the settings (PadSettings) when the window closes and
// come back at the next start.
//
// Conversions run on a worker thread (BackgroundConversion): one that takes longer than the
// progress delay shows a window-modal progress dialog whose "中止" discards it and changes
// nothing. While a conversion runs, the panes are read-only and every command is disabled
// (in one place, ConvertInBackground); closing the window cancels the conversion. An Esc
// that arrives just after a conversion ended was meant for its progress dialog and is
// dropped.
class ConverterDialog : public QDialog {
  Q_OBJECT

 public:
  ConverterDialog(std::filesystem::path startDirectory, DesktopServices& desktop,
                  QWidget* parent = nullptr);
  ~ConverterDialog() override;

  QListWidget& dictionaryList() const;
  TextPane& sourcePane() const { return *sourcePane_; }
  TextPane& resultPane() const { return *resultPane_; }
  QWidget& clientArea() const { return *clientArea_; }
  QMenuBar& menuBar() const { return *menuBar_; }
  ConverterStatusBar& statusBar() const { return *statusBar_; }
  const ConverterActions& actions() const { return actions_; }
  const PairList& pairs() const { return pairs_; }
  bool IsConverting() const { return conversion_.IsRunning(); }
  ChangesPresenter& changes() const { return *changes_; }
  PaneFind& find() const { return *find_; }
  PaneViewOptions& viewOptions() const { return *viewOptions_; }

  // How long a conversion runs before its progress shows (about half a second).
  void setProgressDelay(std::chrono::milliseconds delay) { conversion_.setProgressDelay(delay); }

  // For tests: every conversion work a window of this process starts from now on is first
  // passed through wrap (null: run as it is), so that a test can hold a conversion running
  // on purpose, however fast the engine is.
  static void WrapWorkForTesting(std::function<background::Work(background::Work)> wrap);

  // The address of the user guide: the one beside the program (a build tree), else the
  // installed one in the data folder (../share/vornel from bin/).
  static QUrl HomePageUrl();

  // The commands.
  void Convert();
  void ReverseConvert();
  void ConvertSelection();
  void ConvertAgain();
  void CopyResult();
  void NewText();
  void OpenText();
  void SaveText();
  void Quit();
  void ShowAbout();
  void OpenHomePage();

  // Reads the file into the source pane as Open does after its dialog (the file named on
  // the command line, a dropped file): in codePage, or as the file is found when none is
  // given. A file that cannot be read gives the error box and changes nothing.
  void OpenFile(const QString& fileName, std::optional<platform::CodePage> codePage = std::nullopt);

  // How Save writes the text (shown in the status bar).
  const TextForm& textForm() const { return textForm_; }

  // True when closing would lose text: a pane holds text changed since it was opened,
  // saved or copied.
  bool HasUnkeptText() const;

  // Closing the window, in any way, cancels a running conversion.
  void done(int result) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  enum class ConversionOrder { Forward, Reverse, Selection };

  void BuildControls();
  void ConnectCommands();
  void ApplyTemplateGeometry();
  void FillDictionaryList();
  // Lists the folders' dictionaries again, keeping the selected entry when it is still there.
  void RefreshDictionaryList();
  // The view menu, the changes window and the folder watcher (converter_dialog_view.cpp).
  void BuildViewFeatures();
  void UpdateTitle();
  void SetFileName(const QString& fileName);
  void RestoreSettings();
  void SaveSettings() const;
  int MenuHeight(int windowWidth) const;
  // The menu bar across the top, the status bar across the bottom, the client area that
  // holds the controls between them.
  void PlaceMenuAndClientArea();
  void LayOutPanes();

  // Every conversion goes through here: load the selected dictionary, then convert.
  void RunConversion(ConversionOrder order);
  // Loads the selected dictionary into pairs_; false (after telling the user) when there
  // is none or it cannot be read.
  bool LoadSelectedDictionaryOrTell();
  void RunLoadedConversion(ConversionOrder order);
  // Runs one conversion step in the background (see the class comment); true when it ran to
  // its end, false when it was cancelled or failed (after telling the user).
  bool ConvertInBackground(background::Work work);
  // Every command at once: off while a conversion runs, so that none can touch what the
  // worker reads.
  void SetCommandsEnabled(bool enabled);
  // Asks whether to close with unkept text; true to close.
  bool ConfirmClose();
  // Asks whether to replace the existing file; true to replace.
  bool ConfirmReplace(const QString& fileName);
  // A question with はい and いいえ (the default, also for Esc); true for はい.
  bool AskYesNo(QMessageBox::Icon icon, const QString& question);
  void SetTextForm(const TextForm& form);

  void ShowFileError(FileTask task, const platform::FileError& error);
  // Out of memory and the like: the command stops, nothing changes.
  void ShowUnexpectedError(const std::exception& error);
  void ShowUnexpectedError(const std::string& what);
  void ShowError(const QString& message);
  void ShowInformation(const QString& message);

  std::filesystem::path startDirectory_;
  platform::DictionarySearch dictionarySearch_;
  DesktopServices& desktop_;
  PairList pairs_;
  std::vector<std::size_t> pairLineNumbers_;  // the dictionary line of each pair
  QMenuBar* menuBar_ = nullptr;
  QWidget* clientArea_ = nullptr;
  ConverterStatusBar* statusBar_ = nullptr;
  DictionaryList* dictionaryList_ = nullptr;
  TextPane* resultPane_ = nullptr;
  TextPane* sourcePane_ = nullptr;
  ConverterActions actions_;
  BackgroundConversion conversion_{*this};
  TextForm textForm_ = TextForm::ForNewText();
  PaneViewOptions* viewOptions_ = nullptr;
  PaneFind* find_ = nullptr;
  ChangesPresenter* changes_ = nullptr;
  DictionaryFolderWatcher* folderWatcher_ = nullptr;
  QString fileName_;  // the file last opened or saved, for the title
  // Whether each pane changed since its text was opened, saved or copied.
  bool sourceUnkept_ = false;
  bool resultUnkept_ = false;
  // Started when a conversion command ends; see the class comment on Esc.
  QElapsedTimer sinceConversionEnded_;
  // The first resize arrives when the window is first shown; it keeps the initial
  // geometry. Every later one lays the panes out.
  bool sizeSeen_ = false;
};

}  // namespace vornel::converter
