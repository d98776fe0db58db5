/*
 * Tests the dictionary folder helpers one at a time: ListDicFiles lists the regular files in a
 * folder whose names end in .dic in any case, WithoutDicExtension and SortLikeListBox turn those
 * names into the list a user sees, and FindIgnoringCase maps a path to the file on disk whose name
 * differs only in case.
 */
#include <gtest/gtest.h>

#include "platform/dictionary_folder.h"
#include "tests/support/temporary_folder.h"

namespace vornel::platform {
namespace {

using test_support::TemporaryFolder;

TEST(DictionaryFolder, ListsDicFilesOfAnyCaseButNoFoldersSortedLikeAListBox) {
  TemporaryFolder folder;
  for (const char* name : {"c.DIC", "a.dic", "B.dic", ".dic", "notes.txt", "dic.bak"}) {
    folder.Write(std::filesystem::path("dic") / name, "");
  }
  // A folder named like a dictionary must not be listed.
  std::filesystem::create_directory(folder.path() / "dic" / "x.dic");

  std::vector<std::string> entries;
  for (const auto& name : ListDicFiles(folder.path() / "dic")) {
    entries.push_back(WithoutDicExtension(name));
  }
  SortLikeListBox(entries);
  // ".dic" loses its extension and becomes the empty name, which sorts first; "a", "B" and "c"
  // sort without regard to case.
  EXPECT_EQ(entries, (std::vector<std::string>{"", "a", "B", "c"}));
}

TEST(DictionaryFolder, MissingFolderListsNothing) {
  TemporaryFolder folder;
  EXPECT_TRUE(ListDicFiles(folder.path() / "dic").empty());
}

TEST(DictionaryFolder, FindsAFileWhoseNameDiffersOnlyInCase) {
  TemporaryFolder folder;
  const auto actual = folder.Write("dic/c.DIC", "");
  EXPECT_EQ(FindIgnoringCase(folder.path() / "dic" / "c.dic"), actual);
  EXPECT_EQ(FindIgnoringCase(folder.path() / "dic" / "C.Dic"), actual);
  // When no file matches in any case, the asked path comes back unchanged.
  EXPECT_EQ(FindIgnoringCase(folder.path() / "dic" / "d.dic"), folder.path() / "dic" / "d.dic");
}

}  // namespace
}  // namespace vornel::platform
