/*
 * Finds, names and orders the dictionary files of a folder. ListDicFiles keeps the regular files
 * whose names end in ".dic" in any ASCII case. DisplayFileName turns a name's raw bytes into
 * readable UTF-8: the name itself, its CP932 reading, or the name with \xNN escapes. The
 * case-insensitive comparisons work on that text, and ListBoxOrder falls back to byte order so
 * that SortLikeListBox gives one fixed order. FindIgnoringCase and CheckFolderListable look up a
 * single path, and the latter reports a folder that exists but cannot be listed.
 */
#include "platform/dictionary_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/file_error.h"
#include "platform/text_codec.h"
#include "platform/utf8_check.h"

namespace vornel::platform {
namespace {

constexpr std::string_view kDicExtension = ".dic";

// Compares two texts (valid UTF-8) without regard to case (Unicode case folding).
int CompareIgnoringCase(const std::string& a, const std::string& b) {
  // Both texts go through UTF-16 because ICU's u_strCaseCompare takes UChar strings; the callers
  // pass only valid UTF-8, either checked by SameNameIgnoringCase or produced by DisplayFileName.
  const std::u16string wideA = Utf8ToUtf16(a);
  const std::u16string wideB = Utf8ToUtf16(b);
  UErrorCode status = U_ZERO_ERROR;
  return u_strCaseCompare(reinterpret_cast<const UChar*>(wideA.data()),
                          static_cast<int32_t>(wideA.size()),
                          reinterpret_cast<const UChar*>(wideB.data()),
                          static_cast<int32_t>(wideB.size()), U_FOLD_CASE_DEFAULT, &status);
}

// The valid UTF-8 pieces of the bytes kept, every other byte written as \xNN.
std::string EscapeInvalidBytes(const std::string& bytes) {
  std::string text;
  std::size_t i = 0;
  while (i < bytes.size()) {
    // A length of 0 marks a byte that starts no valid character; only that byte is escaped and the
    // scan moves on by one, so a valid character right after it is still kept. Example: "a\xFF"
    // gives "a" followed by the four characters \xFF.
    const std::size_t length = Utf8CharLength(bytes, i);
    if (length == 0) {
      // Five bytes hold the backslash, the x, two hex digits and the terminating null.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[i]));
      text += escaped;
      ++i;
    } else {
      text.append(bytes, i, length);
      i += length;
    }
  }
  return text;
}

}  // namespace

bool HasDicExtension(std::string_view fileName) {
  // This also keeps the substr below from underflowing on names shorter than the extension.
  if (fileName.size() < kDicExtension.size()) return false;
  const std::string_view tail = fileName.substr(fileName.size() - kDicExtension.size());
  // Only the file name's side is lowered, since kDicExtension is already lower case; bytes that
  // are not ASCII letters compare unchanged.
  return std::equal(tail.begin(), tail.end(), kDicExtension.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

std::vector<std::string> ListDicFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overloads make a missing or unreadable folder give an empty list instead of
  // throwing.
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return names;
  for (auto entry = std::filesystem::begin(entries); entry != std::filesystem::end(entries);
       entry.increment(error)) {
    // An error while advancing ends the listing and keeps the names found so far.
    if (error) break;
    std::string name = entry->path().filename().string();
    if (!HasDicExtension(name)) continue;
    // A folder, a FIFO or a device named x.dic is no dictionary; a FIFO would even block
    // the reader.
    std::error_code statusError;
    // is_regular_file follows symbolic links, so a link to a regular .dic file is kept; an entry
    // whose status cannot be read is skipped.
    if (!std::filesystem::is_regular_file(entry->path(), statusError)) continue;
    names.push_back(std::move(name));
  }
  return names;
}

std::string WithoutDicExtension(const std::string& fileName) {
  // Cuts four bytes, whatever they are; a name shorter than four gives an empty string rather than
  // throwing.
  return fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0);
}

std::string DisplayFileName(const std::string& bytes) {
  if (IsValidUtf8(bytes)) return bytes;
  try {
    // DecodeToUtf8 throws DecodeError for bytes CP932 cannot read, caught below so that the name
    // falls back to escapes.
    std::string name = DecodeToUtf8(bytes, CodePage::Cp932);
    // CP932's single bytes 80, A0 and FD-FF read as a control and private use characters,
    // which show nothing: such a name is shown by its bytes.
    if (name.find("\xC2\x80") != std::string::npos ||
        name.find("\xEF\xA3\xB0") != std::string::npos ||
        name.find("\xEF\xA3\xB1") != std::string::npos ||
        name.find("\xEF\xA3\xB2") != std::string::npos ||
        name.find("\xEF\xA3\xB3") != std::string::npos) {
      return EscapeInvalidBytes(bytes);
    }
    return name;
  } catch (const DecodeError&) {
    return EscapeInvalidBytes(bytes);
  }
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  // Equal bytes match even when they are not UTF-8, so such a name still finds itself.
  if (a == b) return true;
  return IsValidUtf8(a) && IsValidUtf8(b) && CompareIgnoringCase(a, b) == 0;
}

bool ListBoxOrder(const std::string& a, const std::string& b) {
  const int order = CompareIgnoringCase(DisplayFileName(a), DisplayFileName(b));
  // Names whose display texts fold equal ("a" and "A") are ordered by their raw bytes, which makes
  // the order strict and the sort repeatable; "B" comes before "b".
  return order != 0 ? order < 0 : a < b;
}

void SortLikeListBox(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), ListBoxOrder);
}

std::filesystem::path FindIgnoringCase(const std::filesystem::path& path) {
  std::error_code error;
  // An existing path is returned without listing its folder.
  if (std::filesystem::exists(path, error)) return path;
  // A bare file name is looked up in the current folder.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const std::string wanted = path.filename().string();
  std::vector<std::string> matches;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return path;
  for (const auto& entry : entries) {
    std::string name = entry.path().filename().string();
    if (SameNameIgnoringCase(name, wanted)) matches.push_back(std::move(name));
  }
  if (matches.empty()) return path;
  // Byte order picks the same match every time when several names differ only in case: "C.dic"
  // comes before "c.DIC".
  std::sort(matches.begin(), matches.end());
  // For a bare name parent_path() is empty, so the result is the matched name alone, relative to
  // the current folder that was listed.
  return path.parent_path() / matches.front();
}

}  // namespace vornel::platform

namespace vornel::platform {

void CheckFolderListable(const std::filesystem::path& folder) {
  struct stat status {};
  // A missing path, or one that is not a folder, returns quietly; only a folder that exists but
  // cannot be opened throws.
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
  // Opening the listing is the whole check; nothing is read from it.
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) throw FileError::FromErrno(folder, errno);
  ::closedir(listing);
}

}  // namespace vornel::platform
