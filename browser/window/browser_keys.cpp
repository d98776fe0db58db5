/*
 * Wires one window's keys in three ways: it gives shortcuts to menu actions the window already
 * has, adds window actions of its own, and adds find and zoom commands to menu. Every handler
 * works on the widgets passed in.
 */
#include "browser/window/browser_keys.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QWebEngineView>

#include "browser/window/find_bar.h"
#include "browser/window/zoom_steps.h"

namespace vornel::browser {

BrowserKeys::BrowserKeys(QMainWindow* window, QWebEngineView* view, QComboBox* address,
                         FindBar* findBar, QMenu* menu, ZoomChanged zoomChanged)
    : QObject(window), window_(window), view_(view), zoomChanged_(std::move(zoomChanged)) {
  // Looks the action up by object name; when the window has none of that name, the keys are not
  // given to anything.
  const auto giveKeys = [window](const char* name, const QList<QKeySequence>& keys) {
    if (auto* action = window->findChild<QAction*>(QLatin1String(name))) {
      action->setShortcuts(keys);
    }
  };
  giveKeys("mnuBack", {QKeySequence(Qt::ALT | Qt::Key_Left)});
  giveKeys("mnuForward", {QKeySequence(Qt::ALT | Qt::Key_Right)});
  giveKeys("mnuRefresh", {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});

  // Added to the window rather than to a menu, so its shortcut works while the window is active
  // without showing as a menu item.
  connect(addWindowAction("keyAddress", {QKeySequence(Qt::CTRL | Qt::Key_L)}), &QAction::triggered,
          this, [address] {
            address->setFocus(Qt::ShortcutFocusReason);
            // lineEdit() is null for a combo box that is not editable, so the address box must be
            // editable.
            address->lineEdit()->selectAll();
          });
  connect(addWindowAction("keyEscape", {QKeySequence(Qt::Key_Escape)}), &QAction::triggered, this,
          [window, findBar] {
            // The find bar takes Escape first; only when it is hidden does Escape reach mnuStop,
            // and it does nothing when the window has no such action.
            if (findBar->isVisible()) {
              findBar->Close();
            } else if (auto* stop = window->findChild<QAction*>(QStringLiteral("mnuStop"))) {
              stop->trigger();
            }
          });
  // The find bar is the receiver, so these connections go away with it.
  connect(addWindowAction("keyFindNext", {QKeySequence(Qt::Key_F3)}), &QAction::triggered, findBar,
          &FindBar::FindNext);
  connect(addWindowAction("keyFindPrevious", {QKeySequence(Qt::SHIFT | Qt::Key_F3)}),
          &QAction::triggered, findBar, &FindBar::FindPrevious);

  // menu->addAction makes menu the action's owner, unlike the window actions below.
  const auto addCommand = [this, menu](const char* name, const QString& text,
                                       const QList<QKeySequence>& keys, auto slot) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, slot);
  };
  addCommand("mnuFind", QStringLiteral("ページ内を検索(&F)..."),
             {QKeySequence(Qt::CTRL | Qt::Key_F)}, [findBar] { findBar->Open(); });
  menu->addSeparator();
  // Ctrl+= as well, for keyboards where plus needs Shift.
  addCommand("mnuZoomIn", QStringLiteral("拡大(&I)"),
             {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
             [this] { setZoom(ZoomedIn(view_->zoomFactor())); });
  addCommand("mnuZoomOut", QStringLiteral("縮小(&O)"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
             [this] { setZoom(ZoomedOut(view_->zoomFactor())); });
  addCommand("mnuZoomReset", QStringLiteral("等倍(&Z)"), {QKeySequence(Qt::CTRL | Qt::Key_0)},
             [this] { setZoom(1.0); });
}

// Parented to window_, which owns and deletes it.
QAction* BrowserKeys::addWindowAction(const char* name, const QList<QKeySequence>& keys) {
  auto* action = new QAction(window_);
  action->setObjectName(QLatin1String(name));
  action->setShortcuts(keys);
  window_->addAction(action);
  return action;
}

// Reports the factor read back from the view, not the one asked for, so zoomChanged sees what the
// view actually took.
void BrowserKeys::setZoom(double factor) {
  view_->setZoomFactor(factor);
  if (zoomChanged_) zoomChanged_(view_->zoomFactor());
}

}  // namespace vornel::browser
