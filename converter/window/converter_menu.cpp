/*
 * Builds the converter's four menus on the menu bar, in the order file, convert, view and help,
 * and returns their actions so the caller can connect them. Each item is a QAction created by its
 * menu and tagged with an objectName. AddItem gives an item its shortcut and, when it has one,
 * also adds the action to the window. Two view items are made checkable, so the caller reads their
 * state rather than handling a one-off trigger.
 */
#include "converter/window/converter_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace vornel::converter {
namespace {

// Adds one item to menu and returns it. The key defaults to an empty sequence, which means the
// item has no shortcut.
QAction* AddItem(QMenu& menu, QWidget& window, const char* name, const QString& text,
                 const QKeySequence& key = {}) {
  QAction* action = menu.addAction(text);
  action->setObjectName(QString::fromLatin1(name));
  // An item without a key, such as quit or convertSelection, is added only to its menu and is
  // reached through the menu alone.
  if (!key.isEmpty()) {
    action->setShortcut(key);
    // Registered on the window as well, so the key works from every control in it.
    window.addAction(action);
  }
  return action;
}

}  // namespace

ConverterActions BuildConverterMenu(QMenuBar& menuBar, QWidget& window) {
  // Every pointer starts as nullptr, and each of the nineteen items below fills exactly one of
  // them.
  ConverterActions actions;

  QMenu* file = menuBar.addMenu(QStringLiteral("ファイル(&F)"));
  actions.newText = AddItem(*file, window, "ID_FILE_NEWTEXT", QStringLiteral("新規作成(&N) "),
                            QKeySequence(Qt::CTRL | Qt::Key_N));
  actions.openText =
      AddItem(*file, window, "ID_FILE_OPENTEXT", QStringLiteral("変換するファイルを開く(&O)"),
              QKeySequence(Qt::CTRL | Qt::Key_O));
  actions.saveText =
      AddItem(*file, window, "ID_FILE_SAVETEXT", QStringLiteral("変換したファイルを保存(&S)"),
              QKeySequence(Qt::CTRL | Qt::Key_S));
  // The separator sets quit apart from the three text-file commands above it.
  file->addSeparator();
  actions.quit =
      AddItem(*file, window, "ID_FILE_QUIT", QStringLiteral("アプリケーションの終了(&E)"));

  QMenu* convert = menuBar.addMenu(QStringLiteral("変換(&C)"));
  actions.convert = AddItem(*convert, window, "ID_CONVERT_RUN", QStringLiteral("変換を実行&C)"),
                            QKeySequence(Qt::Key_F5));
  actions.reverseConvert =
      AddItem(*convert, window, "ID_CONVERT_REVERSE", QStringLiteral("逆変換(&U)"),
              QKeySequence(Qt::CTRL | Qt::Key_F5));
  actions.convertSelection =
      AddItem(*convert, window, "ID_CONVERT_SELECTION", QStringLiteral("選択部分を変換(&S)"));
  convert->addSeparator();
  actions.copyResult =
      AddItem(*convert, window, "ID_CONVERT_COPY", QStringLiteral("変換後の文をコピー(&C)"));
  convert->addSeparator();
  actions.convertAgain =
      AddItem(*convert, window, "ID_CONVERT_RECONVERT", QStringLiteral("変換済みを再変換(&R)"));

  // The view menu: finding, wrapping, zoom and the changes window.
  QMenu* view = menuBar.addMenu(QStringLiteral("表示(&V)"));
  actions.find = AddItem(*view, window, "ID_VIEW_FIND", QStringLiteral("検索(&F)..."),
                         QKeySequence(Qt::CTRL | Qt::Key_F));
  actions.findNext = AddItem(*view, window, "ID_VIEW_FINDNEXT", QStringLiteral("次を検索(&N)"),
                             QKeySequence(Qt::Key_F3));
  actions.findPrevious =
      AddItem(*view, window, "ID_VIEW_FINDPREVIOUS", QStringLiteral("前を検索(&P)"),
              QKeySequence(Qt::SHIFT | Qt::Key_F3));
  view->addSeparator();
  actions.wrapLines = AddItem(*view, window, "ID_VIEW_WRAP", QStringLiteral("右端で折り返す(&W)"));
  // Checkable, so each trigger flips the checked state, and the menu shows the current state with
  // a check mark.
  actions.wrapLines->setCheckable(true);
  actions.zoomIn = AddItem(*view, window, "ID_VIEW_ZOOMIN", QStringLiteral("拡大(&I)"),
                           QKeySequence(Qt::CTRL | Qt::Key_Plus));
  // Ctrl+= is Ctrl++ without Shift on most keyboards.
  actions.zoomIn->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  actions.zoomOut = AddItem(*view, window, "ID_VIEW_ZOOMOUT", QStringLiteral("縮小(&O)"),
                            QKeySequence(Qt::CTRL | Qt::Key_Minus));
  actions.zoomReset = AddItem(*view, window, "ID_VIEW_ZOOMRESET", QStringLiteral("元の大きさ(&R)"),
                              QKeySequence(Qt::CTRL | Qt::Key_0));
  view->addSeparator();
  actions.showChanges =
      AddItem(*view, window, "ID_VIEW_CHANGES", QStringLiteral("変換による変更を表示(&D)"),
              QKeySequence(Qt::CTRL | Qt::Key_D));
  // Checkable like wrapLines. Ctrl+D flips the state just as a click on the item does.
  actions.showChanges->setCheckable(true);

  QMenu* help = menuBar.addMenu(QStringLiteral("ヘルプ(&H)"));
  actions.about = AddItem(*help, window, "ID_HELP_VERSION", QStringLiteral("バージョン情報(&V)"));
  help->addSeparator();
  actions.homePage = AddItem(*help, window, "ID_HELP_HOMEPAGE", QStringLiteral("制作者のHPへ(&P)"));

  return actions;
}

}  // namespace vornel::converter
