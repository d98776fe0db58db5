/*
 * Keeps exactly one entry selected by overriding selectionCommand. Clicks on nothing are ignored,
 * and any deselect or toggle becomes a plain select.
 */
#include "converter/window/dictionary_list.h"

namespace vornel::converter {

DictionaryList::DictionaryList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QItemSelectionModel::SelectionFlags DictionaryList::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
  // An invalid index is the blank space below the entries. NoUpdate leaves the current selection
  // as it is.
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
  // Ctrl+click on an entry asks for a toggle. ClearAndSelect turns it into selecting that entry
  // alone.
  if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
    return QItemSelectionModel::ClearAndSelect;
  }
  return command;
}

}  // namespace vornel::converter
