#include "converter/engine/dictionary_loader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "converter/engine/replace_all.h"
#include "platform/text_file.h"

namespace vornel::converter {
namespace {

bool IsUtf8ContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offset of the character with the given index, or the text's size when it has fewer.
std::size_t ByteOffsetOfCharacter(std::string_view text, std::size_t characterIndex) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsUtf8ContinuationByte(text[i])) continue;
    if (characters == characterIndex) return i;
    ++characters;
  }
  return text.size();
}

std::size_t CharacterIndexOfByte(std::string_view text, std::size_t byteOffset) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < byteOffset; ++i) {
    if (!IsUtf8ContinuationByte(text[i])) ++characters;
  }
  return characters;
}

}  // namespace

bool IsCommentLine(std::string_view line) {
  return !line.empty() && (line[0] == '#' || line[0] == ';' || line[0] == '\'');
}

std::string ReplaceEscapes(std::string_view line) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kEscapes = {{
      {"\\n", "\r\n"},
      {"\\s", " "},
      {"\\t", "\t"},
      {"\\b", "\b"},
      {"\\'", "'"},
      {"\\\"", "\""},
  }};
  std::string result(line);
  for (const auto& [sequence, replacement] : kEscapes) ReplaceAll(result, sequence, replacement);
  return result;
}

DictionaryLine ParseDictionaryLine(std::string_view line) {
  if (IsCommentLine(line)) return {};
  std::size_t separator = line.find('\t');
  if (separator == std::string_view::npos) separator = line.find(' ');
  if (separator == std::string_view::npos) return {};

  DictionaryLine parsed;
  parsed.isPair = true;
  parsed.separator = separator;
  // Without a backslash there is no escape, and the line is cut where it stands.
  if (line.find('\\') == std::string_view::npos) {
    parsed.key = line.substr(0, separator);
    parsed.value = line.substr(separator + 1);
    return parsed;
  }
  // The cut is made at the separator's character index in the line as it stands after the
  // escapes, which may have made it shorter: count characters, never bytes.
  const std::size_t cut = CharacterIndexOfByte(line, separator);
  const std::string escaped = ReplaceEscapes(line);
  const std::size_t keyEnd = ByteOffsetOfCharacter(escaped, cut);
  parsed.key = escaped.substr(0, keyEnd);
  if (keyEnd < escaped.size()) {
    const std::size_t valueStart = ByteOffsetOfCharacter(escaped, cut + 1);
    parsed.value = escaped.substr(valueStart);
  }
  return parsed;
}

namespace {

void LoadInto(PairList& pairs, const std::filesystem::path& path,
              const platform::TextEncoding& encoding, std::vector<std::size_t>* pairLineNumbers) {
  if (path.empty()) return;
  // Reading the whole file first means an open or read failure leaves the pairs untouched.
  const std::string text = platform::ReadTextModeText(path, encoding);
  const std::vector<std::string_view> lines = platform::SplitTextModeLines(text);

  pairs.Count = 0;
  // Memory for a pair on every line at once (the lists' sizes still grow a step at a time):
  // grown by reallocation, a large dictionary's lists would be copied into ever larger memory.
  const std::size_t room =
      std::max<std::size_t>(lines.size() + PairList::kGrowthStep, PairList::kInitialCapacity);
  pairs.Keys.reserve(room);
  pairs.Values.reserve(room);
  pairs.ResetCapacity();
  if (pairLineNumbers != nullptr) {
    pairLineNumbers->clear();
    pairLineNumbers->reserve(lines.size());
  }
  for (std::size_t number = 1; number <= lines.size(); ++number) {
    DictionaryLine parsed = ParseDictionaryLine(lines[number - 1]);
    if (!parsed.isPair) continue;
    pairs.Keys[pairs.Count] = std::move(parsed.key);
    pairs.Values[pairs.Count] = std::move(parsed.value);
    ++pairs.Count;
    if (pairLineNumbers != nullptr) pairLineNumbers->push_back(number);
    if (pairs.Count >= static_cast<std::int32_t>(pairs.Keys.size()) - 1) {
      pairs.Keys.resize(static_cast<std::size_t>(pairs.Count) + PairList::kGrowthStep);
      pairs.Values.resize(static_cast<std::size_t>(pairs.Count) + PairList::kGrowthStep);
    }
  }
}

}  // namespace

void LoadDictionary(PairList& pairs, const std::filesystem::path& path,
                    const platform::TextEncoding& encoding) {
  LoadInto(pairs, path, encoding, nullptr);
}

void LoadDictionary(PairList& pairs, const std::filesystem::path& path,
                    const platform::TextEncoding& encoding,
                    std::vector<std::size_t>& pairLineNumbers) {
  LoadInto(pairs, path, encoding, &pairLineNumbers);
}

}  // namespace vornel::converter
