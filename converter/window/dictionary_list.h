#pragma once

#include <QListWidget>

namespace vornel::converter {

// The converter's dictionary list: one entry is selected at any time while it holds
// entries. A click on the blank space below the entries, or Ctrl+click on the selected
// entry, leaves the selection as it is instead of clearing it.
class DictionaryList : public QListWidget {
  Q_OBJECT

 public:
  explicit DictionaryList(QWidget* parent = nullptr);

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
};

}  // namespace vornel::converter
