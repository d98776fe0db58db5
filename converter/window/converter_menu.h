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

// Fills the menu bar with the converter's three menus. Each item shows its shortcut text
// after a TAB; exactly four of them get a key (Ctrl+N, Ctrl+O, F5, Ctrl+F5), which works
// anywhere in window. The Save item shows "Ctrl+S" but has no key.
ConverterActions BuildConverterMenu(QMenuBar& menuBar, QWidget& window);

}  // namespace vornel::converter
