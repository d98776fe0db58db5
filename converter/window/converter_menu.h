#pragma once

class QAction;
class QMenuBar;
class QWidget;

namespace vornel::converter {

// The converter's menu commands. Each action is named for its command (objectName
// "ID_FILE_NEWTEXT" and so on).
struct ConverterActions {
  QAction* newText = nullptr;
  QAction* openText = nullptr;
  QAction* saveText = nullptr;
  QAction* quit = nullptr;
  QAction* convert = nullptr;
  QAction* reverseConvert = nullptr;
  QAction* convertSelection = nullptr;
  QAction* copyResult = nullptr;
  QAction* convertAgain = nullptr;
  QAction* about = nullptr;
  QAction* homePage = nullptr;

  // The view menu: find in the panes, wrapping, zoom and the changes window.
  QAction* find = nullptr;
  QAction* findNext = nullptr;
  QAction* findPrevious = nullptr;
  QAction* wrapLines = nullptr;  // checkable
  QAction* zoomIn = nullptr;
  QAction* zoomOut = nullptr;
  QAction* zoomReset = nullptr;
  QAction* showChanges = nullptr;  // checkable
};

// Fills the menu bar with the converter's menus. The file and convert menus give five items a
// key (Ctrl+N, Ctrl+O, Ctrl+S, F5, Ctrl+F5), and the view menu (before Help, which stays last)
// gives Ctrl+F, F3, Shift+F3, Ctrl+plus (also Ctrl+=), Ctrl+minus, Ctrl+0 and Ctrl+D. Every
// key works anywhere in window, and the menu shows it at the item's right. The key is no part
// of an item's text, so that a screen reader reads the item's name alone.
ConverterActions BuildConverterMenu(QMenuBar& menuBar, QWidget& window);

}  // namespace vornel::converter
