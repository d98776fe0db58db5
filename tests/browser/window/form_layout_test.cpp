// The window's Qt-free rules: the five layout steps in twips, and script string literals.
#include <gtest/gtest.h>

#include "browser/window/form_layout.h"
#include "browser/window/script_literal.h"

namespace vornel::browser {
namespace {

// At the design outer size, the page and address box start at x 1950 and end at the client area's
// right edge. The list's 4735 twips run past the status top of 4700.
TEST(ResizeForm1, TheDesignSizeFillsTheClientArea) {
  Form1Layout layout = DesignLayout();
  ResizeForm1(layout, kDesignOuterWidth, kDesignOuterHeight);
  EXPECT_EQ(layout.webBrowser1, (TwipsRect{1950, 320, 4530, 4330}));
  EXPECT_EQ(layout.combo1, (TwipsRect{1950, 0, 4530, 300}));
  EXPECT_EQ(layout.lbStatus, (TwipsRect{0, 4700, 6480, 255}));
  EXPECT_EQ(layout.file1, (TwipsRect{0, 0, 1935, 4735}));
  // Page and status reach the client area's edges (outer size less the frame allowances).
  EXPECT_EQ(layout.webBrowser1.right(), kDesignOuterWidth - kOuterWidthAllowance);
  EXPECT_EQ(layout.lbStatus.bottom(), kDesignOuterHeight - kOuterHeightAllowance);
  // The list would run into the status line; as shown it stops at its top.
  EXPECT_EQ(VisibleFile1Height(layout), 4700);
}

// Each case picks a size at which one step's threshold is not met, then checks the page, address
// box, status line and list together.
TEST(ResizeForm1, EachStepAppliesOnlyPastItsOwnThreshold) {
  struct Case {
    const char* what;
    float width, height;
    TwipsRect page, combo, status, list;
  };
  const Form1Layout design = DesignLayout();
  // First case: 2070 is 1950 + 120, so the page and address box keep their design width of 4455.
  const Case cases[] = {
      {"no wider than 120 beyond the page's left edge: widths kept",
       2070,
       3000,
       {1950, 320, 4455, 1675},
       {1950, 0, 4455, 300},
       {0, 2045, 1950, 255},
       {0, 0, 1935, 2080}},
      {"page height test passes with 640, value with 750 not positive: no height",
       1500,
       1250,
       {1950, 320, 4455, 0},
       {1950, 0, 4455, 300},
       {0, 295, 1380, 255},
       {0, 0, 1935, 330}},
      {"height test fails: page height kept",
       8000,
       1215,
       {1950, 320, 5930, 4695},
       {1950, 0, 5930, 300},
       {0, 260, 7880, 255},
       {0, 0, 1935, 295}},
      {"width at most 700: the status line stays where it was",
       700,
       5000,
       {1950, 320, 4455, 3675},
       {1950, 0, 4455, 300},
       {0, 5400, 580, 255},
       {0, 0, 1935, 4080}},
      {"height at most 120: status width kept",
       8000,
       120,
       {1950, 320, 5930, 4695},
       {1950, 0, 5930, 300},
       {0, -835, 6495, 255},
       {0, 0, 1935, 5310}},
      {"height at most 920: list height kept",
       8000,
       920,
       {1950, 320, 5930, 4695},
       {1950, 0, 5930, 300},
       {0, -35, 7880, 255},
       {0, 0, 1935, 5310}},
  };
  for (const Case& c : cases) {
    // A fresh copy of the design layout each time, so no case depends on the one before.
    Form1Layout layout = design;
    ResizeForm1(layout, c.width, c.height);
    EXPECT_EQ(layout.webBrowser1, c.page) << c.what;
    EXPECT_EQ(layout.combo1, c.combo) << c.what;
    EXPECT_EQ(layout.lbStatus, c.status) << c.what;
    EXPECT_EQ(layout.file1, c.list) << c.what;
  }
}

TEST(ResizeForm1, TheMinimumClientSizePassesEveryStep) {
  Form1Layout layout = DesignLayout();
  // The minimum client size plus the frame allowances, in outer twips.
  const float width = kMinimumClientWidth + kOuterWidthAllowance;
  const float height = kMinimumClientHeight + kOuterHeightAllowance;
  ResizeForm1(layout, width, height);
  EXPECT_GT(layout.webBrowser1.width, 0);
  EXPECT_GT(layout.webBrowser1.height, 0);
  EXPECT_EQ(layout.webBrowser1.right(), kMinimumClientWidth);
  EXPECT_LT(layout.webBrowser1.bottom(), layout.lbStatus.top);
  EXPECT_EQ(layout.lbStatus.bottom(), kMinimumClientHeight);
}

TEST(ScriptStringLiteral, EscapesEverythingThatCouldEndOrAlterTheLiteral) {
  EXPECT_EQ(ScriptStringLiteral(u""), u"\"\"");
  EXPECT_EQ(ScriptStringLiteral(u"abc あ"), u"\"abc あ\"");
  EXPECT_EQ(ScriptStringLiteral(u"a\"b\\c"), u"\"a\\u0022b\\u005cc\"");
  EXPECT_EQ(ScriptStringLiteral(u"\r\n\t\x7f"), u"\"\\u000d\\u000a\\u0009\\u007f\"");
  EXPECT_EQ(ScriptStringLiteral(u"\u2028\u2029"), u"\"\\u2028\\u2029\"");
  const char16_t loneAndPaired[] = {0xD800, u'x', 0xD83D, 0xDE00, 0};
  EXPECT_EQ(ScriptStringLiteral(loneAndPaired), u"\"\\ud800x\\ud83d\\ude00\"");
  EXPECT_EQ(ScriptStringLiteral(u"</script>'"), u"\"</script>'\"");
}

// The text is cut into pieces of the given UTF-16 length and joined in script. A cut through a
// pair still rebuilds the character, because each half is escaped on its own. Empty text gives ""
// rather than an array.
TEST(ScriptStringExpression, JoinsPiecesOfALongTextEvenWhereAPieceEndsInsideAPair) {
  EXPECT_EQ(ScriptStringExpression(u"abc", 3), u"\"abc\"");
  EXPECT_EQ(ScriptStringExpression(u"abc", 2), u"[\"ab\",\"c\"].join(\"\")");
  EXPECT_EQ(ScriptStringExpression(u"", 2), u"\"\"");
  const char16_t pair[] = {u'a', 0xD83D, 0xDE00, 0};
  EXPECT_EQ(ScriptStringExpression(pair, 2), u"[\"a\\ud83d\",\"\\ude00\"].join(\"\")");
}

}  // namespace
}  // namespace vornel::browser
