/*
 * Records, under one mutex, the first code each character was read from and the characters later
 * met in a second code, for one code page at a time. Note is the only method that adds entries,
 * while Clear and assignment reset or replace them. The getters return copies taken under the
 * lock, so a caller on another thread never sees a half-made change. MixedCodesWarning turns one
 * MixedCodes entry into a localized message with 1-based byte offsets and hex codes.
 */
#include "platform/source_encoding_memory.h"

#include <cstdio>

#include "platform/message_language.h"
#include "platform/text_codec.h"

namespace vornel::platform {

// Delegates to the assignment, so the source's fields are copied under its lock.
SourceEncodingMemory::SourceEncodingMemory(const SourceEncodingMemory& other) {
  *this = other;
}

SourceEncodingMemory& SourceEncodingMemory::operator=(const SourceEncodingMemory& other) {
  if (this == &other) return *this;
  // scoped_lock takes both mutexes with deadlock avoidance, so two assignments in opposite
  // directions on different threads cannot block each other; the self-check above keeps one mutex
  // from being locked twice.
  std::scoped_lock lock(mutex_, other.mutex_);
  codePage_ = other.codePage_;
  reads_ = other.reads_;
  mixed_ = other.mixed_;
  return *this;
}

void SourceEncodingMemory::Note(CodePage codePage, char32_t character, std::string_view code,
                                std::size_t byteOffset) {
  const std::lock_guard lock(mutex_);
  if (codePage_ && *codePage_ != codePage) {
    // Another input's codes: a memory serves one text.
    reads_.clear();
    mixed_.clear();
  }
  codePage_ = codePage;
  const auto [at, added] = reads_.try_emplace(character, Read{std::string(code), byteOffset});
  // A character seen for the first time, or one met again in the same code, needs nothing more;
  // 81E0 and then 8790 for U+2252 keeps 81E0 and goes on to be listed.
  if (added || at->second.code == code) return;
  // Only the first conflicting code of a character is listed, so a third code is dropped.
  for (const MixedCodes& mixed : mixed_) {
    if (mixed.character == character) return;
  }
  mixed_.push_back({character, at->second, Read{std::string(code), byteOffset}});
}

std::optional<CodePage> SourceEncodingMemory::codePage() const {
  const std::lock_guard lock(mutex_);
  return codePage_;
}

std::optional<std::string> SourceEncodingMemory::CodeOf(char32_t character) const {
  const std::lock_guard lock(mutex_);
  const auto at = reads_.find(character);
  if (at == reads_.end()) return std::nullopt;
  return at->second.code;
}

std::map<char32_t, std::string> SourceEncodingMemory::Codes() const {
  const std::lock_guard lock(mutex_);
  std::map<char32_t, std::string> codes;
  for (const auto& [character, read] : reads_) codes.emplace(character, read.code);
  return codes;
}

std::vector<SourceEncodingMemory::MixedCodes> SourceEncodingMemory::Mixed() const {
  const std::lock_guard lock(mutex_);
  return mixed_;
}

bool SourceEncodingMemory::Empty() const {
  const std::lock_guard lock(mutex_);
  return reads_.empty();
}

void SourceEncodingMemory::Clear() {
  const std::lock_guard lock(mutex_);
  codePage_.reset();
  reads_.clear();
  mixed_.clear();
}

namespace {

std::string HexBytes(std::string_view code) {
  std::string hex;
  for (const char byte : code) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
    hex += digits;
  }
  return hex;
}

}  // namespace

std::string MixedCodesWarning(const SourceEncodingMemory::MixedCodes& mixed) {
  const std::string character = DescribeCharacter(mixed.character);
  const std::string keptAt = std::to_string(mixed.kept.byteOffset + 1);
  const std::string otherAt = std::to_string(mixed.other.byteOffset + 1);
  const std::string kept = HexBytes(mixed.kept.code);
  const std::string other = HexBytes(mixed.other.code);
  return Localized(
      "文字 " + character + " が " + keptAt + " バイト目で " + kept + "、" + otherAt +
          " バイト目で " + other + " と二つの符号で書かれています。書き戻すときは最初の符号 " +
          kept + " を使います。",
      "character " + character + " is written as " + kept + " at byte " + keptAt + " and as " +
          other + " at byte " + otherAt + "; it is written back as " + kept + " throughout");
}

}  // namespace vornel::platform
