/*
 * A find-in-page bar floats over the top right of a web view. Typing searches as the user goes,
 * Enter and Shift+Enter step forward and back, and the page's match count arrives later, through a
 * callback, into a label. The bar filters events from its text box, to catch Enter, and from the
 * view, to stay placed while the view moves or resizes. Close clears the page's highlight with an
 * empty search and gives the focus back to the page.
 */
#include "browser/window/find_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace vornel::browser {

FindBar::FindBar(QWebEngineView* view, QWidget* parent) : QFrame(parent), view_(view) {
  setObjectName(QStringLiteral("FindBar"));
  setAccessibleName(QStringLiteral("ページ内検索"));
  setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  setAutoFillBackground(true);

  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("FindText"));
  text_->setAccessibleName(QStringLiteral("検索する文字列"));
  text_->setPlaceholderText(QStringLiteral("ページ内を検索"));
  text_->setMinimumWidth(160);
  // The filter sees Enter before the line edit does; see eventFilter.
  text_->installEventFilter(this);

  result_ = new QLabel(this);
  result_->setObjectName(QStringLiteral("FindResult"));
  result_->setAccessibleName(QStringLiteral("検索結果"));
  result_->setTextFormat(Qt::PlainText);
  result_->setMinimumWidth(80);

  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("FindClose"));
  close_->setText(QStringLiteral("×"));
  close_->setAccessibleName(QStringLiteral("検索を閉じる"));
  close_->setToolTip(QStringLiteral("検索を閉じる (Esc)"));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 2, 2);
  row->addWidget(text_);
  row->addWidget(result_);
  row->addWidget(close_);

  // Only the user's own typing starts a search; text set from code does not.
  connect(text_, &QLineEdit::textEdited, this, [this] { find(false); });
  connect(close_, &QToolButton::clicked, this, &FindBar::Close);
  // Watching the view's Resize and Move keeps the bar at its corner while the page changes size.
  view_->installEventFilter(this);
  // The bar starts hidden; Open, FindNext or FindPrevious shows it.
  hide();
}

void FindBar::Open() {
  // The bar is placed before it is shown, so it appears at its corner and not where it last was.
  placeOverView();
  show();
  raise();
  text_->setFocus(Qt::ShortcutFocusReason);
  text_->selectAll();
}

void FindBar::FindNext() {
  if (isHidden()) Open();
  find(false);
}

void FindBar::FindPrevious() {
  if (isHidden()) Open();
  find(true);
}

void FindBar::Close() {
  hide();
  result_->clear();
  // An empty search takes the highlight off the page.
  view_->page()->findText(QString());
  view_->setFocus(Qt::ShortcutFocusReason);
}

QString FindBar::resultText() const {
  return result_->text();
}

void FindBar::find(bool backward) {
  const QString text = text_->text();
  // An empty box clears both the count and the highlight at once, as Close does, with no answer to
  // wait for.
  if (text.isEmpty()) {
    result_->clear();
    view_->page()->findText(QString());
    return;
  }
  QWebEnginePage::FindFlags flags;
  if (backward) flags |= QWebEnginePage::FindBackward;
  // The bar may be gone (its window closed) when the page answers.
  QPointer<QLabel> result = result_;
  view_->page()->findText(text, flags, [result](const QWebEngineFindTextResult& found) {
    if (result.isNull()) return;
    // With five matches and the third one active, the label shows "3 / 5".
    if (found.numberOfMatches() == 0) {
      result->setText(QStringLiteral("見つかりません"));
    } else {
      result->setText(
          QStringLiteral("%1 / %2").arg(found.activeMatch()).arg(found.numberOfMatches()));
    }
  });
}

void FindBar::placeOverView() {
  // adjustSize comes first so that width() fits the bar's contents. With the view's right edge at
  // 899 and a bar 200 wide, x = 900 - 200 - 16 = 684, which leaves 16 pixels.
  adjustSize();
  const QRect page = view_->geometry();
  move(page.right() + 1 - width() - 16, page.top());
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    if (isVisible()) placeOverView();
  } else if (watched == text_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      find(key->modifiers().testFlag(Qt::ShiftModifier));
      // The event is consumed so the line edit does not handle Enter as well; Shift chooses a
      // backward search.
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace vornel::browser
