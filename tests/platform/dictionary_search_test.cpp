/*
 * Tests DictionarySearch, which orders the folders to search from a program folder and three
 * environment strings, then lists and finds .dic files across them. The first test checks the
 * folder order alone. The fixture tests build a temporary tree shaped like those folders and check
 * that List and Find agree on which file serves each name. The last tests cover names whose bytes
 * are not UTF-8, how they are shown and compared, and the message given when no dictionary is
 * found.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "platform/dictionary_folder.h"
#include "platform/dictionary_search.h"
#include "tests/support/temporary_folder.h"

namespace vornel::platform {
namespace {

using test_support::TemporaryFolder;
namespace fs = std::filesystem;

// Reduces entries to their names so a whole list compares in one expectation.
std::vector<std::string> Names(const std::vector<DictionaryEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

TEST(DictionarySearchFolders, FollowTheXdgOrderWithTheirDefaults) {
  struct Case {
    const char* what;
    DictionaryEnvironment environment;
    std::vector<fs::path> expected;
  };
  // The three environment fields act as a home folder, a user data folder and a colon-separated
  // list of data folders, as the cases show; the program folder always comes first, even when
  // relative, and a trailing slash such as "/b/" still gives "/b/vornel/dic".
  const std::vector<Case> cases = {
      {"defaults",
       {"/home/u", "", ""},
       {"dic", "/home/u/.local/share/vornel/dic", "/usr/local/share/vornel/dic",
        "/usr/share/vornel/dic"}},
      {"both set",
       {"/home/u", "/data", "/a:/b/"},
       {"dic", "/data/vornel/dic", "/a/vornel/dic", "/b/vornel/dic"}},
      {"no home: no user folder", {"", "", "/p/share"}, {"dic", "/p/share/vornel/dic"}},
      {"relative and empty parts ignored", {"rel", "also-rel", "x::/q"}, {"dic", "/q/vornel/dic"}},
      {"a folder named twice is searched once",
       {"/h", "/d", "/d:/e"},
       {"dic", "/d/vornel/dic", "/e/vornel/dic"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DictionarySearch("dic", c.environment).folders(), c.expected) << c.what;
  }
  EXPECT_EQ(DictionarySearch("dic", {"/h", "", ""}).userFolder(), "/h/.local/share/vornel/dic");
  // With no home there is no user folder, so userFolder() falls back to the program folder.
  EXPECT_EQ(DictionarySearch("dic", {"", "", ""}).userFolder(), "dic");
}

class DictionarySearchTest : public ::testing::Test {
 protected:
  // Program folder root/dic, user folder root/home/.local/share/vornel/dic, installed
  // folders root/usr-local/vornel/dic and root/usr/vornel/dic.
  DictionarySearch Search() const {
    // The temporary root's "home" stands as the home folder, and "usr-local" then "usr" as the
    // data folders, so the search order is program, user, local, system.
    return DictionarySearch(root_.path() / "dic", {(root_.path() / "home").string(), "",
                                                   (root_.path() / "usr-local").string() + ":" +
                                                       (root_.path() / "usr").string()});
  }
  static constexpr const char* kUser = "home/.local/share/vornel/dic/";
  static constexpr const char* kLocal = "usr-local/vornel/dic/";
  static constexpr const char* kSystem = "usr/vornel/dic/";

  TemporaryFolder root_;
};

TEST_F(DictionarySearchTest, ListsEachNameOnceFirstFolderWinsSortedLikeAListBox) {
  root_.Write("dic/b.dic", "program");
  root_.Write("dic/A.DIC", "program");
  root_.Write("dic/a.dic", "program, same folder, other case");
  root_.Write(std::string(kUser) + "B.dic", "user");
  root_.Write(std::string(kUser) + "c.dic", "user");
  root_.Write(std::string(kLocal) + "c.dic", "local");
  root_.Write(std::string(kSystem) + "d.Dic", "system");
  root_.Write(std::string(kSystem) + "notes.txt", "");
  // A folder and, on the next line, a named pipe both end in .dic but are not regular files, so
  // neither may be listed.
  fs::create_directories(root_.path() / kSystem / "folder.dic");
  ::mkfifo((root_.path() / kSystem / "fifo.dic").c_str(), 0600);
  // A link to a regular file counts as a dictionary; the dangling link on the next line does not.
  fs::create_symlink(root_.path() / "dic" / "b.dic", root_.path() / kSystem / "link.dic");
  fs::create_symlink(root_.path() / "nowhere", root_.path() / kSystem / "dangling.dic");

  const std::vector<DictionaryEntry> entries = Search().List();
  // "A" and "a" are both listed because they are different files in the same folder; "B" in the
  // user folder is hidden by the program folder's "b", and the user's "c" hides the local "c".
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"A", "a", "b", "c", "d", "link"}));
  EXPECT_EQ(entries[2].file, root_.path() / "dic" / "b.dic");
  EXPECT_EQ(entries[3].file, root_.path() / kUser / "c.dic");
  EXPECT_EQ(entries[4].fileName(), "d.Dic");
}

// The program folder's path is a plain file and the local folder cannot be read; both are skipped
// without an error.
TEST_F(DictionarySearchTest, MissingUnreadableOrFileFoldersAreSkippedSilently) {
  root_.Write("dic", "a file where the program's folder would be");
  root_.Write(std::string(kSystem) + "s.dic", "");
  fs::create_directories(root_.path() / kLocal);
  fs::permissions(root_.path() / kLocal, fs::perms::none);
  if (::geteuid() != 0) root_.Write(std::string(kLocal) + "hidden.dic", "");

  EXPECT_EQ(Names(Search().List()), (std::vector<std::string>{"s"}));
  // No folder exists at all: the list is empty and nothing is thrown.
  EXPECT_TRUE(DictionarySearch(root_.path() / "none", {"", "", "/none"}).List().empty());
  // Gives the permissions back so the folder's contents can be removed afterwards.
  fs::permissions(root_.path() / kLocal, fs::perms::owner_all);
}

TEST_F(DictionarySearchTest, FindsTheSameFileTheListShows) {
  root_.Write(std::string(kUser) + "Neko.dic", "user");
  root_.Write(std::string(kSystem) + "neko.dic", "system");
  root_.Write(std::string(kSystem) + "inu.dic", "system");
  fs::create_directories(root_.path() / "dic" / "inu.dic");

  const DictionarySearch search = Search();
  // Exact spelling first within a folder, but an earlier folder wins over exact spelling.
  EXPECT_EQ(search.Find("neko"), root_.path() / kUser / "Neko.dic");
  // The user folder comes before the system folder, so "Neko.dic" wins even though the system
  // folder holds the exact spelling "neko.dic".
  EXPECT_EQ(search.Find("NEKO"), root_.path() / kUser / "Neko.dic");
  // A folder named like a dictionary is no dictionary: the next folder's file is found.
  EXPECT_EQ(search.Find("inu"), root_.path() / kSystem / "inu.dic");
  EXPECT_EQ(search.Find("tori"), std::nullopt);
  // Every listed entry must be found again as the very file the list named.
  for (const DictionaryEntry& entry : search.List()) {
    EXPECT_EQ(search.Find(entry.name), entry.file) << entry.name;
  }
}

TEST_F(DictionarySearchTest, KeepsTheBytesOfANameThatIsNotUtf8) {
  const std::string cp932Cat = "\x94\x4c";  // 猫 in CP932
  const std::string latin1 = "caf\xE9";     // café in Latin-1, also not UTF-8
  root_.Write("dic/" + cp932Cat + ".dic", "x\ty\n");
  root_.Write("dic/" + latin1 + ".dic", "");

  const std::vector<DictionaryEntry> entries = Search().List();
  ASSERT_EQ(entries.size(), 2u);
  for (const DictionaryEntry& entry : entries) {
    // The path built from the raw name bytes must reach the file on disk.
    EXPECT_TRUE(fs::is_regular_file(entry.file)) << entry.file;
    EXPECT_EQ(Search().Find(entry.name), entry.file);
  }
  // DisplayFileName decodes bytes that are not UTF-8 as CP932 for display only; the stored name
  // keeps its bytes.
  EXPECT_EQ(DisplayFileName(cp932Cat + ".dic"), "猫.dic");
}

TEST(DictionaryNames, DisplayAndCompareNamesOfAnyBytes) {
  EXPECT_EQ(DisplayFileName("ねこ.dic"), "ねこ.dic");
  EXPECT_EQ(DisplayFileName("\x94\x4c"), "猫");
  // Bytes that no decoding accepts are shown as \x escapes, two hex digits each.
  EXPECT_EQ(DisplayFileName("a\xFF\xFE"), "a\\xFF\\xFE");
  // Full-width letters compare equal ignoring case too.
  EXPECT_TRUE(SameNameIgnoringCase("Ｎeko", "ｎEKO"));
  // Different bytes that are not UTF-8 are different names, even if both decode badly.
  EXPECT_FALSE(SameNameIgnoringCase("\xFF", "\xFE"));
  EXPECT_TRUE(SameNameIgnoringCase("\xFF", "\xFF"));
}

TEST(DictionaryNames, NoDictionaryMessageNamesEveryFolderAndWhereToPutAFile) {
  const DictionarySearch search("dic", {"/home/u", "", "/p/share"});
  const std::string message = NoDictionaryMessage(search);
  for (const char* folder : {"dic", "/home/u/.local/share/vornel/dic", "/p/share/vornel/dic"}) {
    // Each searched folder stands on its own line, indented by two spaces.
    EXPECT_NE(message.find(std::string("  ") + folder + "\n"), std::string::npos) << message;
  }
  // The message names the user folder as the place to put a dictionary.
  EXPECT_NE(message.find("「/home/u/.local/share/vornel/dic」に置いて"), std::string::npos)
      << message;
}

}  // namespace
}  // namespace vornel::platform
