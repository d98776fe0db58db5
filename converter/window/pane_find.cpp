/*
 * Gives both converter panes one find window, built lazily by the first Open or setText. A
 * focusChanged connection keeps target_ on the pane focused last. Open seeds the search text from
 * that pane's selection. Find searches the pane's document from its cursor and wraps once around
 * the far end. The dialog and its widgets are children of the window, so Qt deletes them with it.
 */
#include "converter/window/pane_find.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vornel::converter {

PaneFind::PaneFind(QWidget& window, QPlainTextEdit& source, QPlainTextEdit& result)
    : QObject(&window), window_(window), source_(source), result_(result), target_(&source) {
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Focus moving anywhere else, including into the find window, leaves the target as it was, so
    // searching from the dialog still searches the last pane.
    if (now == &source_ || now == &result_) target_ = static_cast<QPlainTextEdit*>(now);
  });
}

PaneFind::~PaneFind() = default;

void PaneFind::BuildWindow() {
  dialog_ = new QDialog(&window_);
  dialog_->setObjectName(QStringLiteral("FindWindow"));
  dialog_->setWindowTitle(QStringLiteral("検索"));
  edit_ = new QLineEdit(dialog_);
  edit_->setObjectName(QStringLiteral("FindText"));
  edit_->setAccessibleName(QStringLiteral("検索する文字列"));
  matchCase_ = new QCheckBox(QStringLiteral("大文字と小文字を区別する(&C)"), dialog_);
  status_ = new QLabel(dialog_);
  status_->setObjectName(QStringLiteral("FindStatus"));
  auto* buttons = new QDialogButtonBox(dialog_);
  QPushButton* next =
      buttons->addButton(QStringLiteral("次を検索(&N)"), QDialogButtonBox::ActionRole);
  QPushButton* previous =
      buttons->addButton(QStringLiteral("前を検索(&P)"), QDialogButtonBox::ActionRole);
  QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
  next->setDefault(true);
  connect(next, &QPushButton::clicked, this, [this] { Find(false); });
  connect(previous, &QPushButton::clicked, this, [this] { Find(true); });
  // Closing only hides the dialog, so its text and check box stay for the next Open or F3.
  connect(close, &QPushButton::clicked, dialog_, &QDialog::hide);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("検索する文字列(&T):"), edit_);
  auto* layout = new QVBoxLayout(dialog_);
  layout->addLayout(form);
  layout->addWidget(matchCase_);
  layout->addWidget(status_);
  layout->addWidget(buttons);
}

void PaneFind::Open() {
  if (dialog_ == nullptr) BuildWindow();
  const QString selected = target_->textCursor().selectedText();
  // A selection spanning a block break, or longer than 200 units, leaves the previous search text
  // in place.
  if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator) &&
      selected.size() <= 200) {
    edit_->setText(selected);
  }
  status_->clear();
  dialog_->show();
  dialog_->raise();
  dialog_->activateWindow();
  edit_->setFocus();
  edit_->selectAll();
}

bool PaneFind::FindNext() {
  return Find(false);
}

bool PaneFind::FindPrevious() {
  return Find(true);
}

void PaneFind::setText(const QString& text) {
  if (dialog_ == nullptr) BuildWindow();
  edit_->setText(text);
}

QString PaneFind::text() const {
  // Before the window is built this is empty, so Find opens the window instead of searching.
  return edit_ != nullptr ? edit_->text() : QString();
}

QString PaneFind::status() const {
  return status_ != nullptr ? status_->text() : QString();
}

bool PaneFind::Find(bool backward) {
  if (text().isEmpty()) {
    Open();
    return false;
  }
  QTextDocument::FindFlags flags;
  if (backward) flags |= QTextDocument::FindBackward;
  if (matchCase_->isChecked()) flags |= QTextDocument::FindCaseSensitively;
  QTextDocument& document = *target_->document();
  const QTextCursor from = target_->textCursor();
  // QTextDocument::find starts after the cursor's selection when searching forward and before it
  // when searching backward. Repeating a search therefore moves past the current match.
  QTextCursor found = document.find(text(), from, flags);
  if (found.isNull()) {
    // On from the other end.
    QTextCursor edge(&document);
    edge.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    found = document.find(text(), edge, flags);
  }
  if (found.isNull()) {
    status_->setText(QStringLiteral("「%1」は見つかりません。").arg(text()));
    // Nothing found: the pane's selection and cursor stay unchanged.
    return false;
  }
  status_->clear();
  // Selecting the match makes the next search begin beyond it.
  target_->setTextCursor(found);
  target_->ensureCursorVisible();
  return true;
}

}  // namespace vornel::converter
