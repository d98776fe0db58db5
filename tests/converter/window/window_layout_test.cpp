// The window's geometry: the template in dialog units, then the layout on resize.

#include <QFontInfo>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>

#include "converter/window/converter_status_bar.h"
#include "converter/window/dialog_font.h"
#include "converter/window/pane_layout.h"
#include "converter/window/text_pane.h"
#include "converter_dialog_fixture.h"

namespace vornel::converter::testing {
namespace {

// Turns a widget's geometry into a PixelRect so it can be compared directly with what
// units.ToPixels returns.
PixelRect RectOf(const QWidget& widget) {
  const QRect r = widget.geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

class WindowLayoutTest : public ConverterDialogTest {
 protected:
  // Sizes the whole window so the client area between menu bar and status bar is width by height,
  // then processes events so the layout runs.
  void ResizeClientArea(int width, int height) {
    window().resize(width, height + window().menuBar().height() + window().statusBar().height());
    QCoreApplication::processEvents();
  }
};

TEST_F(WindowLayoutTest, OpensWithTheTemplateGeometryInDialogUnits) {
  OpenWindow();
  EXPECT_EQ(window().windowTitle(), QStringLiteral("Vornelpad"));
  EXPECT_FALSE(window().windowIcon().isNull());
  const QString family = QFontInfo(window().font()).family();
  EXPECT_TRUE(family == QStringLiteral("Noto Sans CJK JP") ||
              family.contains(QStringLiteral("Gothic")) ||
              family.contains(QStringLiteral("ゴシック")))
      << family.toStdString();

  const DialogUnits units = DialogUnitsOf(window().font());
  // Dialog units come from the window font. The client area is 267 by 230 of them: the list takes
  // 85 across, the source pane rows 0 to 128, and the result pane starts at 130, leaving a
  // one-unit gap.
  EXPECT_EQ(window().clientArea().size(), QSize(units.ToPixelsX(267), units.ToPixelsY(230)));
  EXPECT_EQ(window().clientArea().y(), window().menuBar().height());
  // The status bar spans the window's foot, right below the panes.
  EXPECT_EQ(window().statusBar().geometry(),
            QRect(0, window().clientArea().geometry().bottom() + 1, window().width(),
                  window().height() - window().clientArea().geometry().bottom() - 1));
  EXPECT_GT(window().statusBar().height(), 0);
  EXPECT_EQ(RectOf(window().dictionaryList()), units.ToPixels({0, 0, 85, 230}));
  EXPECT_EQ(RectOf(window().sourcePane()), units.ToPixels({85, 0, 182, 129}));
  EXPECT_EQ(RectOf(window().resultPane()), units.ToPixels({85, 130, 182, 100}));
  EXPECT_EQ(window().sourcePane().lineWrapMode(), QPlainTextEdit::NoWrap);
  // The dictionary list has the focus when the window opens.
  EXPECT_EQ(QApplication::focusWidget(), &window().dictionaryList());
}

TEST_F(WindowLayoutTest, ResizeKeepsListWidthAndSourceHeightResultTakesTheRest) {
  OpenWindow();
  const int listWidth = window().dictionaryList().width();
  ResizeClientArea(700, 500);
  EXPECT_EQ(RectOf(window().dictionaryList()), (PixelRect{0, 0, listWidth, 500}));
  // After a resize the list keeps its width and the source pane keeps its 180 pixels of height.
  // The result pane takes the rest: 500 - 180 = 320 here.
  EXPECT_EQ(RectOf(window().sourcePane()), (PixelRect{listWidth, 0, 700 - listWidth, 180}));
  EXPECT_EQ(RectOf(window().resultPane()), (PixelRect{listWidth, 180, 700 - listWidth, 500 - 180}));

  ResizeClientArea(900, 300);
  EXPECT_EQ(window().dictionaryList().width(), listWidth);
  EXPECT_EQ(window().sourcePane().height(), 180);
  // Shrinking the height to 300 only shortens the result pane, to 300 - 180 = 120.
  EXPECT_EQ(window().resultPane().geometry(), QRect(listWidth, 180, 900 - listWidth, 120));
}

TEST_F(WindowLayoutTest, TooSmallLeavesNoVisibleAreaAndGrowingLaysOutAgain) {
  OpenWindow();
  const int listWidth = window().dictionaryList().width();
  // A client area 10 pixels narrower than the list leaves both panes 0 wide and the result pane 0
  // high. The list still fills the 150-pixel height.
  ResizeClientArea(listWidth - 10, 150);
  EXPECT_EQ(window().sourcePane().width(), 0);
  EXPECT_EQ(window().resultPane().width(), 0);
  EXPECT_EQ(window().resultPane().height(), 0);
  EXPECT_EQ(window().dictionaryList().height(), 150);

  ResizeClientArea(600, 400);
  EXPECT_EQ(window().dictionaryList().width(), listWidth);
  // Growing to 600 by 400 restores the usual layout: the list width as before, and a result pane
  // of 400 - 180 = 220.
  EXPECT_EQ(window().resultPane().geometry(), QRect(listWidth, 180, 600 - listWidth, 220));
}

}  // namespace
}  // namespace vornel::converter::testing
