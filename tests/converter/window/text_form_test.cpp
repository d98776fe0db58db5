// The window keeps the opened file's code page and line breaks through a conversion, shows
// them in the status bar, and saves them back.

#include <QAction>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>

#include "converter/window/converter_status_bar.h"
#include "converter/window/pad_text_file.h"
#include "converter/window/text_pane.h"
#include "converter_dialog_fixture.h"

namespace vornel::converter::testing {
namespace {

using platform::CodePage;

class TextFormTest : public ConverterDialogTest {
 protected:
  QString PathOf(const std::filesystem::path& relative) const {
    return QString::fromStdString((root() / relative).string());
  }
};

// Open, F5, Save with the keys: only what the dictionary replaced changes; every other byte,
// CP932's duplicate codes included, comes back as it was.
TEST_F(TextFormTest, AFileOpenedConvertedAndSavedKeepsItsCodePageAndUntouchedBytes) {
  struct Case {
    const char* name;
    std::string opened;
    std::optional<CodePage> openAs;  // none: as found
    std::optional<CodePage> saveAs;  // none: as proposed
    const char* codePage;            // the status bar's texts after Open
    const char* lineBreak;
    std::string saved;
  };
  const Case cases[] = {
      // ≒ by its NEC code, ⅰ by its NEC-selected code, ∵ by its IBM code; no last break.
      {"CP932",
       "\x87\x90 abc \xEE\xEF\r\n\xFA\x5B\x8A\xBF\x8E\x9A",
       {},
       {},
       "Shift_JIS (CP932)",
       "CR+LF",
       "\x87\x90 ABC \xEE\xEF\r\n\xFA\x5B\x8A\xBF\x8E\x9A"},
      {"UTF-8 with a byte order mark",
       "\xEF\xBB\xBF"
       "abc\n",
       {},
       {},
       "UTF-8 (BOM付き)",
       "LF",
       "\xEF\xBB\xBF"
       "ABC\n"},
      {"EUC-JP chosen at Open",
       "\xB4\xC1 abc\n",
       CodePage::EucJp,
       {},
       "EUC-JP",
       "LF",
       "\xB4\xC1 ABC\n"},
      {"UTF-8 saved as CP932",
       "漢 abc\r\n",
       {},
       CodePage::Cp932,
       "UTF-8",
       "CR+LF",
       "\x8A\xBF ABC\r\n"},
  };
  WriteDictionary("d", "abc\tABC\n");
  OpenWindow();
  for (const Case& c : cases) {
    WriteFile("in.txt", c.opened);
    std::filesystem::remove(root() / "out.txt");
    desktop_.openChoice = PathOf("in.txt");
    desktop_.openCodePage = c.openAs;
    desktop_.saveChoice = PathOf("out.txt");
    desktop_.saveCodePage = c.saveAs;
    QTest::keyClick(&window().sourcePane(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(window().statusBar().codePageText(), QString::fromUtf8(c.codePage)) << c.name;
    EXPECT_EQ(window().statusBar().lineBreakText(), QString::fromUtf8(c.lineBreak)) << c.name;
    const CodePage openedAs = window().textForm().codePage;
    QTest::keyClick(&window().sourcePane(), Qt::Key_F5);
    QTest::keyClick(&window().sourcePane(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadFile("out.txt"), c.saved) << c.name;
    // The save dialog offers the opened file's code page.
    EXPECT_EQ(desktop_.proposedSaveCodePage, openedAs) << c.name;
  }
  // What was saved is what the status bar now shows.
  EXPECT_EQ(window().statusBar().codePageText(), QStringLiteral("Shift_JIS (CP932)"));
}

// ≒ first by its JIS code, then by its NEC code: Save can give it only one, the first, and
// the status bar says so with both places.
TEST_F(TextFormTest, AFileWithOneCharacterInTwoCodesSaysWhichItKeeps) {
  WriteFile("in.txt", "\x81\xE0\x87\x90\n");
  OpenWindow();
  window().OpenFile(PathOf("in.txt"));
  const QString said = window().statusBar().countsText();
  EXPECT_TRUE(said.contains(QStringLiteral("U+2252"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("81E0")) && said.contains(QStringLiteral("8790")))
      << said.toStdString();
  window().resultPane().setText(window().sourcePane().text());
  desktop_.saveChoice = PathOf("out.txt");
  window().actions().saveText->trigger();
  EXPECT_EQ(ReadFile("out.txt"), "\x81\xE0\x81\xE0\n");
}

TEST_F(TextFormTest, NewTextIsTheLocalesCodePageWithLf) {
  WriteFile("in.txt", "\x8A\xBF\r\n");
  OpenWindow();
  window().OpenFile(PathOf("in.txt"));
  ASSERT_EQ(window().statusBar().lineBreakText(), QStringLiteral("CR+LF"));
  QTest::keyClick(&window().sourcePane(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(window().statusBar().codePageText(),
            QString::fromStdString(CodePageLabel(platform::SystemCodePage(), false)));
  EXPECT_EQ(window().statusBar().lineBreakText(), QStringLiteral("LF"));
  window().resultPane().setText("a\r\nb");
  desktop_.saveChoice = PathOf("new.txt");
  window().actions().saveText->trigger();
  EXPECT_EQ(desktop_.proposedSaveCodePage, platform::SystemCodePage());
  EXPECT_EQ(ReadFile("new.txt"), "a\nb");
}

TEST_F(TextFormTest, AFileThatCannotBeReadInTheChosenCodePageChangesNothing) {
  WriteFile("in.txt", "\x8A\xBF\n");
  OpenWindow();
  window().sourcePane().setText("kept");
  const QString before = window().statusBar().codePageText();
  desktop_.openChoice = PathOf("in.txt");
  desktop_.openCodePage = CodePage::Utf8;
  const auto boxes = CloseBoxesDuring([&] { window().actions().openText->trigger(); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("1 バイト目"))) << boxes[0].text.toStdString();
  EXPECT_EQ(window().sourcePane().text(), "kept");
  EXPECT_EQ(window().statusBar().codePageText(), before);
}

}  // namespace
}  // namespace vornel::converter::testing
