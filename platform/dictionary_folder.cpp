#include "platform/dictionary_folder.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>

#include "platform/text_codec.h"

namespace vornel::platform {
namespace {

constexpr std::string_view kDicExtension = ".dic";

bool EndsWithDicIgnoringCase(const std::string& name) {
  if (name.size() < kDicExtension.size()) return false;
  const std::string_view tail = std::string_view(name).substr(name.size() - kDicExtension.size());
  return std::equal(tail.begin(), tail.end(), kDicExtension.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

// Compares two names without regard to case (Unicode case folding).
int CompareIgnoringCase(const std::string& a, const std::string& b) {
  const std::u16string wideA = Utf8ToUtf16(a);
  const std::u16string wideB = Utf8ToUtf16(b);
  UErrorCode status = U_ZERO_ERROR;
  return u_strCaseCompare(reinterpret_cast<const UChar*>(wideA.data()),
                          static_cast<int32_t>(wideA.size()),
                          reinterpret_cast<const UChar*>(wideB.data()),
                          static_cast<int32_t>(wideB.size()), U_FOLD_CASE_DEFAULT, &status);
}

}  // namespace

std::vector<std::string> ListDicFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return names;
  for (const auto& entry : entries) {
    std::string name = entry.path().filename().string();
    if (EndsWithDicIgnoringCase(name)) names.push_back(std::move(name));
  }
  return names;
}

std::string WithoutDicExtension(const std::string& fileName) {
  return fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0);
}

void SortLikeListBox(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int order = CompareIgnoringCase(a, b);
    return order != 0 ? order < 0 : a < b;
  });
}

std::filesystem::path FindIgnoringCase(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return path;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const std::string wanted = path.filename().string();
  std::vector<std::string> matches;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return path;
  for (const auto& entry : entries) {
    std::string name = entry.path().filename().string();
    if (CompareIgnoringCase(name, wanted) == 0) matches.push_back(std::move(name));
  }
  if (matches.empty()) return path;
  std::sort(matches.begin(), matches.end());
  return path.parent_path() / matches.front();
}

}  // namespace vornel::platform
