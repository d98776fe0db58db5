// The browser's dictionary list: which files it shows, how it names them, and that the file
// listed is the file Convert reads, whatever bytes its name holds.
#include <gtest/gtest.h>

#include <QListWidget>
#include <cstdlib>
#include <filesystem>

#include "tests/browser/window/nav_test_support.h"

namespace vornel::test_support {
namespace {

QStringList Listed(const QListWidget& list) {
  QStringList listed;
  for (int i = 0; i < list.count(); ++i) listed << list.item(i)->text();
  return listed;
}

// Points XDG_DATA_HOME at a folder of the test's own while it lives.
class UserDataHome {
 public:
  explicit UserDataHome(const std::filesystem::path& folder) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~UserDataHome() { ::setenv("XDG_DATA_HOME", old_.c_str(), 1); }

 private:
  std::string old_;
};

class DictionaryListTest : public ::testing::Test, public NavFixture {};

TEST_F(DictionaryListTest, ListsRegularFilesOnlyAndNamesThatAreNotUtf8Readably) {
  writeDictionary("\x94\x4c.dic", "cat dog\r\n");    // 猫.dic in CP932
  writeDictionary("\xFF\xFE.dic", "bird fish\r\n");  // bytes of no code page
  writeDictionary("plain.dic", "a b\r\n");
  std::filesystem::create_directories(folder.path() / "dic" / "folder.dic");
  openWindow();

  EXPECT_EQ(Listed(*file1()),
            (QStringList{"\\xFF\\xFE.dic", "plain.dic", QString::fromUtf8("猫.dic")}));

  ASSERT_TRUE(setHtml("<body><p>cat and bird</p></body>"));
  EXPECT_EQ(convertWith(QString::fromUtf8("猫.dic")), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"<p>dog and bird</p>"});
  EXPECT_EQ(convertWith("\\xFF\\xFE.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"<p>dog and fish</p>"});
}

TEST_F(DictionaryListTest, TheUsersDictionariesShowAndTheProgramsFolderWins) {
  TemporaryFolder dataHome;
  const UserDataHome user(dataHome.path());
  dataHome.Write("vornel/dic/mine.dic", "cat mine\r\n");
  dataHome.Write("vornel/dic/shared.dic", "cat user\r\n");
  writeDictionary("shared.dic", "cat program\r\n");
  openWindow();

  EXPECT_EQ(Listed(*file1()), (QStringList{"mine.dic", "shared.dic"}));
  ASSERT_TRUE(setHtml("<body>cat</body>"));
  EXPECT_EQ(convertWith("shared.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"program"});
  ASSERT_TRUE(setHtml("<body>cat</body>"));
  EXPECT_EQ(convertWith("mine.dic"), ConvertedStatus());
  EXPECT_EQ(BodiesOf(page()), QStringList{"mine"});
}

}  // namespace
}  // namespace vornel::test_support
