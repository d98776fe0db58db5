#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/window/converter_dialog.h"
#include "converter/window/desktop_services.h"

namespace vornel::converter::testing {

// Stands in for the file dialogs' choice and for the desktop's browser.
class FakeDesktop : public DesktopServices {
 public:
  FileChoice ChooseFileToOpen(QWidget*) override {
    ++openRequests;
    return {openChoice, openCodePage};
  }
  FileChoice ChooseFileToSave(QWidget*, platform::CodePage proposed) override {
    ++saveRequests;
    proposedSaveCodePage = proposed;
    return {saveChoice, saveCodePage.value_or(proposed)};
  }
  void OpenUrl(const QUrl& url) override { openedUrls.push_back(url); }

  QString openChoice;  // empty: the user cancels
  QString saveChoice;
  std::optional<platform::CodePage> openCodePage;  // none: as the file is found
  std::optional<platform::CodePage> saveCodePage;  // none: the one proposed
  std::optional<platform::CodePage> proposedSaveCodePage;
  int openRequests = 0;
  int saveRequests = 0;
  std::vector<QUrl> openedUrls;
};

// A message box that a command showed.
struct ShownBox {
  QString title;
  QString text;
  QSize size;
};

// A real converter window on a temporary start directory with a "dic" folder.
class ConverterDialogTest : public ::testing::Test {
 protected:
  ConverterDialogTest();
  ~ConverterDialogTest() override;

  std::filesystem::path root() const { return root_; }
  void WriteFile(const std::filesystem::path& relative, std::string_view bytes) const;
  std::string ReadFile(const std::filesystem::path& relative) const;
  // dic/NAME.dic with the given lines.
  void WriteDictionary(const std::string& name, std::string_view contents) const;

  // Creates, shows and activates the window; the dictionary list is filled now.
  ConverterDialog& OpenWindow();
  ConverterDialog& window() { return *window_; }
  // Makes the window active again, as the desktop does when a modal box closes.
  void ReactivateWindow();

  // Runs the action, closing every modal box it opens; returns the boxes in order.
  std::vector<ShownBox> CloseBoxesDuring(const std::function<void()>& action);

  // Runs the action, answering every message box it opens with the button whose text is
  // answer; returns the boxes' texts in order.
  QStringList AnswerDuring(const QString& answer, const std::function<void()>& action);

  // Selects the list entry with this text.
  void SelectDictionary(const QString& name);

  FakeDesktop desktop_;

 private:
  QTemporaryDir temporary_;
  std::filesystem::path root_;
  std::unique_ptr<ConverterDialog> window_;
};

}  // namespace vornel::converter::testing
