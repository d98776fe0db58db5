// What a screen reader finds in the window: a name on every control, message texts without
// the invisible characters that keep words together on a line.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "converter/window/converter_status_bar.h"
#include "converter/window/text_pane.h"
#include "converter_dialog_fixture.h"

namespace vornel::converter::testing {
namespace {

// Every interface below root, depth first.
void CollectTree(QAccessibleInterface* root, QList<QAccessibleInterface*>& found, int depth = 0) {
  // Returns once depth passes 12, so a cyclic or very deep tree cannot recurse without end.
  if (root == nullptr || depth > 12) return;
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* child = root->child(i);
    // Skips any child whose interface is missing instead of dereferencing it.
    if (child == nullptr) continue;
    found << child;
    CollectTree(child, found, depth + 1);
  }
}

// These are the roles that must carry a name; nodes with any other role are not checked.
bool IsControl(QAccessible::Role role) {
  switch (role) {
    case QAccessible::List:
    case QAccessible::EditableText:
    case QAccessible::StatusBar:
    case QAccessible::MenuItem:
    case QAccessible::PushButton:
    case QAccessible::ComboBox:
      return true;
    default:
      return false;
  }
}

class AccessibilityTest : public ConverterDialogTest {};

TEST_F(AccessibilityTest, EveryControlAndMenuItemHasANameWithoutItsKey) {
  OpenWindow();
  QList<QAccessibleInterface*> tree;
  CollectTree(QAccessible::queryAccessibleInterface(&window()), tree);
  // Each menu's popup is queried separately, so its items are collected alongside the window's own
  // tree.
  for (QAction* popup : window().menuBar().actions()) {
    CollectTree(QAccessible::queryAccessibleInterface(popup->menu()), tree);
  }
  int controls = 0;
  for (QAccessibleInterface* node : tree) {
    if (!IsControl(node->role())) continue;
    ++controls;
    const QString name = node->text(QAccessible::Name);
    EXPECT_FALSE(name.trimmed().isEmpty()) << "role " << node->role();
    // A tab in a name would carry the shortcut key's text, which the name must not include.
    EXPECT_FALSE(name.contains(QLatin1Char('\t'))) << name.toStdString();
  }
  // The list, both panes, the status bar, three menus and their eleven items at least.
  EXPECT_GE(controls, 18);

  const struct {
    QWidget* widget;
    const char* name;
  } named[] = {
      {&window().dictionaryList(), "辞書"},
      {&window().sourcePane(), "変換前の文"},
      {&window().resultPane(), "変換後の文"},
      {&window().statusBar(), "状態"},
  };
  // Each of these widgets must carry the exact Japanese name and a non-empty description.
  for (const auto& n : named) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(n.widget);
    ASSERT_NE(node, nullptr) << n.name;
    EXPECT_EQ(node->text(QAccessible::Name), QString::fromUtf8(n.name));
    EXPECT_FALSE(node->text(QAccessible::Description).isEmpty()) << n.name;
  }
  // The status bar's parts read as name and text.
  for (const QWidget* part : window().statusBar().findChildren<QWidget*>()) {
    // Hidden parts are not read, so only the visible ones need a name.
    if (part->isVisible()) {
      EXPECT_FALSE(part->accessibleName().isEmpty()) << part->objectName().toStdString();
    }
  }
}

TEST_F(AccessibilityTest, AMessageReadsAndCopiesWithoutWordJoiners) {
  OpenWindow();
  // Opening a path that does not exist fails, and the failure raises a modal message box.
  desktop_.openChoice = QString::fromStdString((root() / "missing-ファイル.txt").string());
  QStringList read;
  QString copied;
  // The box runs its own event loop and blocks trigger() below, so this timer, firing every 5 ms
  // inside that loop, is what reads and closes the box.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    poll.stop();
    // The box itself starts the list, so its own name and texts are read too.
    QList<QAccessibleInterface*> tree{QAccessible::queryAccessibleInterface(box)};
    CollectTree(tree.first(), tree);
    for (QAccessibleInterface* node : tree) {
      for (const QAccessible::Text text :
           {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
        if (!node->text(text).isEmpty()) read << node->text(text);
      }
    }
    // Ctrl+C copies the box's text to the clipboard; done(0) then ends the box and lets trigger()
    // return.
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    copied = QApplication::clipboard()->text();
    box->done(0);
  });
  poll.start();
  window().actions().openText->trigger();

  const QString reason = QStringLiteral("ファイルが見つかりません");
  EXPECT_TRUE(read.join(QLatin1Char('\n')).contains(reason)) << read.join('\n').toStdString();
  // U+2060 is the word joiner, which must not reach the screen reader's texts or the clipboard.
  for (const QString& text : read) EXPECT_FALSE(text.contains(QChar(0x2060))) << text.toStdString();
  EXPECT_TRUE(copied.contains(reason)) << copied.toStdString();
  EXPECT_FALSE(copied.contains(QChar(0x2060))) << copied.toStdString();
}

}  // namespace
}  // namespace vornel::converter::testing
