#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QUrl>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include "converter/engine/pair_list.h"
#include "converter/window/background_conversion.h"
#include "converter/window/converter_menu.h"
#include "converter/window/converter_messages.h"
#include "converter/window/text_mode_text.h"
#include "platform/dictionary_search.h"

class QListWidget;
class QMenuBar;

namespace vornel::platform {
class FileError;
}

namespace vornel::converter {

class DesktopServices;
class DictionaryList;
class TextPane;

// The converter window: the dictionary list on the left, the source pane top right, the
// result pane bottom right, and the menu with its eleven commands above them.
//
// The list is filled once, from the dictionary search that starts at startDirectory/dic
// (then the user's and the installed folders). Conversions load the listed file again each
// time, whatever folder a file dialog went to since. A command
// that fails shows a message box and changes nothing: the panes and the loaded pairs
// stay as they were. The dialog is resizable; it ends with Exit, Esc, the close box, or
// Enter where no control takes it. While the panes hold text that was changed since it
// was opened, saved or copied, ending asks first (はい closes, いいえ keeps the window).
//
// A file dropped on the window or a pane opens as Open opens it. Save writes the line
// break of the last opened file (LF when the text came from no file).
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
  const ConverterActions& actions() const { return actions_; }
  const PairList& pairs() const { return pairs_; }
  bool IsConverting() const { return conversion_.IsRunning(); }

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
  // the command line, a dropped file); a file that cannot be read gives the error box.
  void OpenFile(const QString& fileName);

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
  int MenuHeight(int windowWidth) const;
  // The menu bar across the top, the client area that holds the controls below it.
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
  QMenuBar* menuBar_ = nullptr;
  QWidget* clientArea_ = nullptr;
  DictionaryList* dictionaryList_ = nullptr;
  TextPane* resultPane_ = nullptr;
  TextPane* sourcePane_ = nullptr;
  ConverterActions actions_;
  BackgroundConversion conversion_{*this};
  LineBreak savedLineBreak_ = LineBreak::Lf;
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
