// The converter window's view features: finding, wrapping, zoom, the changes window, the
// dictionary list that follows its folders, the title, and what the window remembers.
// Kept apart from converter_dialog.cpp, which holds the commands.
#include <QAction>
#include <QByteArray>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSplitter>
#include <QTextDocument>

#include "converter/window/changes_presenter.h"
#include "converter/window/changes_view.h"
#include "converter/window/converter_dialog.h"
#include "converter/window/converter_status_bar.h"
#include "converter/window/dictionary_folder_watcher.h"
#include "converter/window/dictionary_list.h"
#include "converter/window/pad_settings.h"
#include "converter/window/pane_find.h"
#include "converter/window/pane_view_options.h"
#include "converter/window/text_pane.h"

namespace vornel::converter {
namespace {

// Keys in the pad settings store; the part before the slash groups related keys.
const QString kKeyGeometry = QStringLiteral("window/geometry");
const QString kKeyWrap = QStringLiteral("view/wrap");
const QString kKeyZoom = QStringLiteral("view/zoom");
const QString kKeyChangesShown = QStringLiteral("changes/shown");
const QString kKeyChangesGeometry = QStringLiteral("changes/geometry");
const QString kKeyChangesSplitter = QStringLiteral("changes/splitter");
// The dictionary is remembered by its display text, not its path, matching the text comparison in
// SelectEntry.
const QString kKeyDictionary = QStringLiteral("dictionary/selected");

QString SelectedEntry(const QListWidget& list) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  // A null QString stands for no selection; SelectEntry then selects nothing and SaveSettings
  // stores nothing.
  return selected.isEmpty() ? QString() : selected.first()->text();
}

// Selects the entry of this text; false when there is none.
bool SelectEntry(QListWidget& list, const QString& text) {
  if (text.isNull()) return false;
  for (int row = 0; row < list.count(); ++row) {
    // When names repeat, the first entry with equal text is selected.
    if (list.item(row)->text() == text) {
      list.setCurrentRow(row);
      return true;
    }
  }
  return false;
}

}  // namespace

void ConverterDialog::BuildViewFeatures() {
  // Both panes share one PaneViewOptions, so wrapping and zoom change for both together.
  viewOptions_ = new PaneViewOptions(this);
  viewOptions_->AddPane(*sourcePane_);
  viewOptions_->AddPane(*resultPane_);
  connect(actions_.wrapLines, &QAction::toggled, viewOptions_, &PaneViewOptions::setWrapped);
  connect(actions_.zoomIn, &QAction::triggered, viewOptions_, &PaneViewOptions::ZoomIn);
  connect(actions_.zoomOut, &QAction::triggered, viewOptions_, &PaneViewOptions::ZoomOut);
  connect(actions_.zoomReset, &QAction::triggered, viewOptions_, &PaneViewOptions::ResetZoom);

  find_ = new PaneFind(*this, *sourcePane_, *resultPane_);
  connect(actions_.find, &QAction::triggered, find_, &PaneFind::Open);
  connect(actions_.findNext, &QAction::triggered, find_, [this] { find_->FindNext(); });
  connect(actions_.findPrevious, &QAction::triggered, find_, [this] { find_->FindPrevious(); });

  // The changes window runs its work through ConvertInBackground, so its work disables the
  // commands like any conversion.
  changes_ = new ChangesPresenter(
      *this, *actions_.showChanges, *viewOptions_,
      [this](background::Work work) { return ConvertInBackground(std::move(work)); });
  connect(
      changes_, &ChangesPresenter::countsReported, this,
      [this](const QString& summary, const QString& details) {
        statusBar_->ShowCounts(summary);
        // Every pair, for the pointer and for screen readers.
        if (auto* counts = statusBar_->findChild<QLabel*>(QStringLiteral("IDC_STATUS_COUNTS"))) {
          counts->setToolTip(details);
          counts->setAccessibleDescription(details);
        }
      });

  // Any change in the dictionary folders refills the list, keeping the selection by its text.
  folderWatcher_ = new DictionaryFolderWatcher(dictionarySearch_.folders(), this);
  connect(folderWatcher_, &DictionaryFolderWatcher::changed, this,
          &ConverterDialog::RefreshDictionaryList);

  // The title follows every command (connected after the commands, so it sees their end)
  // and every edit.
  for (QAction* action : menuBar_->findChildren<QAction*>()) {
    connect(action, &QAction::triggered, this, &ConverterDialog::UpdateTitle);
  }
  for (TextPane* pane : {sourcePane_, resultPane_}) {
    connect(pane->document(), &QTextDocument::contentsChanged, this, &ConverterDialog::UpdateTitle);
    connect(pane, &TextPane::fileDropped, this, &ConverterDialog::UpdateTitle);
  }
  UpdateTitle();
}

void ConverterDialog::RefreshDictionaryList() {
  // The selected text is taken before clear. If no entry of that text is listed afterwards, the
  // first row that FillDictionaryList selected stays current.
  const QString selected = SelectedEntry(*dictionaryList_);
  dictionaryList_->clear();
  FillDictionaryList();
  SelectEntry(*dictionaryList_, selected);
}

void ConverterDialog::SetFileName(const QString& fileName) {
  fileName_ = fileName;
  UpdateTitle();
}

void ConverterDialog::UpdateTitle() {
  const QString title = QStringLiteral("Vornelpad");
  const bool unkept = HasUnkeptText();
  // No file and nothing unkept gives the plain title. Otherwise notes/a.txt with unkept text gives
  // "*a.txt - " before the plain title, and text without a file uses the untitled name.
  if (fileName_.isEmpty() && !unkept) {
    setWindowTitle(title);
    return;
  }
  const QString name =
      fileName_.isEmpty() ? QStringLiteral("無題") : QFileInfo(fileName_).fileName();
  setWindowTitle((unkept ? QStringLiteral("*") : QString()) + name + QStringLiteral(" - ") + title);
}

void ConverterDialog::RestoreSettings() {
  const std::unique_ptr<QSettings> settings = OpenPadSettings();
  // restoreGeometry returns false when nothing usable was stored; the template geometry then
  // stays, and the first resize is still skipped.
  if (restoreGeometry(settings->value(kKeyGeometry).toByteArray())) {
    // The first resize then brings the remembered size: lay the panes out for it.
    sizeSeen_ = true;
  }
  actions_.wrapLines->setChecked(settings->value(kKeyWrap, false).toBool());
  viewOptions_->setZoom(settings->value(kKeyZoom, 0).toInt());
  SelectEntry(*dictionaryList_, settings->value(kKeyDictionary).toString());
  // The changes view's geometry is restored only when the presenter has a view after the action is
  // checked.
  if (settings->value(kKeyChangesShown, false).toBool()) {
    actions_.showChanges->setChecked(true);
    ChangesView* view = changes_->view();
    if (view != nullptr) {
      view->restoreGeometry(settings->value(kKeyChangesGeometry).toByteArray());
      view->splitter().restoreState(settings->value(kKeyChangesSplitter).toByteArray());
    }
  }
}

void ConverterDialog::SaveSettings() const {
  const std::unique_ptr<QSettings> settings = OpenPadSettings();
  settings->setValue(kKeyGeometry, saveGeometry());
  settings->setValue(kKeyWrap, viewOptions_->wrapped());
  settings->setValue(kKeyZoom, viewOptions_->zoom());
  const QString selected = SelectedEntry(*dictionaryList_);
  // With nothing selected, the remembered dictionary is kept rather than cleared.
  if (!selected.isNull()) settings->setValue(kKeyDictionary, selected);
  settings->setValue(kKeyChangesShown, actions_.showChanges->isChecked());
  // The changes window's geometry is stored whenever a view exists, even when it is not shown.
  if (const ChangesView* view = changes_->view()) {
    settings->setValue(kKeyChangesGeometry, view->saveGeometry());
    settings->setValue(kKeyChangesSplitter, view->splitter().saveState());
  }
}

}  // namespace vornel::converter
