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
};

// Fills the menu bar with the converter's three menus. Five items have a key (Ctrl+N,
// Ctrl+O, Ctrl+S, F5, Ctrl+F5), which works anywhere in window and which the menu shows at
// the item's right. The key is no part of an item's text, so that a screen reader reads
// the item's name alone.
ConverterActions BuildConverterMenu(QMenuBar& menuBar, QWidget& window);

}  // namespace vornel::converter
