#include "platform/code_page_codec.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/memory_prefault.h"
#include "platform/code_page_tables.h"
#include "platform/icu_codec.h"
#include "platform/text_codec.h"
#include "platform/utf8_check.h"

namespace vornel::platform {
namespace {

// The text is converted in blocks through a buffer on the stack that one block can never
// overflow, so that no step checks for room; each block is then appended to the result.
constexpr std::size_t kBlockBytes = 4096;
// Any character takes at most three bytes in UTF-8, CP932 and EUC-JP, and at least one; the
// last step of a block may read up to seven bytes past it, and StorePacked writes one byte
// more than the character's.
constexpr std::size_t kBufferBytes = 3 * (kBlockBytes + 8) + 8;

// Writes a character's bytes (and one byte more, which the next character overwrites).
inline char* StorePacked(char* out, PackedBytes packed) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &packed, sizeof packed);
  } else {
    for (std::size_t i = 0; i < 3; ++i) out[i] = static_cast<char>(packed >> (8 * i));
  }
  return out + PackedLength(packed);
}

inline std::uint64_t LoadWord(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The character at in[i] when the general step cannot take it: at the text's end, or a
// three-byte character; 0 when none starts there.
PackedBytes ReadCharacterCarefully(const DecodeTable& table, const unsigned char* in, std::size_t i,
                                   std::size_t size) {
  if (const PackedBytes single = table.single[in[i]]) return single;
  if (i + 1 < size) {
    if (const PackedBytes pair = table.pairs[in[i]][in[i + 1]]) return pair;
  }
  if (const PackedBytes* const* rows = table.triples[in[i]]; rows && i + 2 < size) {
    if (const PackedBytes* row = rows[in[i + 1]]) return row[in[i + 2]];
  }
  return 0;
}

// The character that valid UTF-8 of one to three bytes at in[0..2] holds, without a branch
// that Japanese text mixed with ASCII would mispredict at every change; 0 (length 0) when the
// bytes are no such character (a four-byte one, or not UTF-8).
inline char32_t ReadUtf8(const unsigned char* in, std::size_t& length) {
  const char32_t b0 = in[0];
  const char32_t b1 = in[1];
  const char32_t b2 = in[2];
  const char32_t two = ((b0 & 0x1F) << 6) | (b1 & 0x3F);
  const char32_t three = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
  const bool continued = (b1 & 0xC0) == 0x80;
  const bool isOne = b0 < 0x80;
  const bool isTwo = (b0 & 0xE0) == 0xC0 && b0 >= 0xC2 && continued;
  const bool isThree = (b0 & 0xF0) == 0xE0 && continued && (b2 & 0xC0) == 0x80 && three >= 0x800 &&
                       (three & 0xF800) != 0xD800;
  length = std::size_t{isOne} + 2 * std::size_t{isTwo} + 3 * std::size_t{isThree};
  return (b0 & -char32_t{isOne}) | (two & -char32_t{isTwo}) | (three & -char32_t{isThree});
}

// The converted text, to which blocks are appended: reserved at its expected size, and
// backed by huge pages where it can be, since a page fault for each of its 4 KiB pages would
// take longer than the conversion (in a virtual machine).
class ConvertedText {
 public:
  explicit ConvertedText(std::size_t expectedSize) {
    text_.reserve(expectedSize);
    AllowHugePages(text_.data(), text_.capacity());
  }

  void Append(const char* data, std::size_t size) { text_.append(data, size); }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

std::size_t CountCharacters(std::string_view validUtf8) {
  return static_cast<std::size_t>(std::count_if(validUtf8.begin(), validUtf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::string DecodeCodePageToUtf8(std::string_view bytes, CodePage codePage) {
  const DecodeTable* table = DecodeTable::For(codePage);
  if (!table) return Utf16ToUtf8(IcuDecodeToUtf16(bytes, codePage));
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // Japanese text takes half as much again in UTF-8 (two bytes become three); text with
  // more single-byte kana grows the string once more.
  ConvertedText text(size + size / 2 + 16);
  char buffer[kBufferBytes];
  for (std::size_t i = 0; i < size;) {
    const std::size_t blockEnd = std::min(size, i + kBlockBytes);
    char* out = buffer;
    while (i < blockEnd) {
      if (i + 8 <= size) {
        const std::uint64_t word = LoadWord(in + i);
        if (table->ascii.PlainWord(word)) {
          std::memcpy(out, &word, sizeof word);
          out += 8;
          i += 8;
          continue;
        }
        // A byte that is a character alone has no pairs, and a lead byte is none alone.
        const unsigned char lead = in[i];
        const PackedBytes character = table->single[lead] | table->pairs[lead][in[i + 1]];
        if (character != 0) {
          out = StorePacked(out, character);
          i += table->sourceLength[lead];
          continue;
        }
      }
      const PackedBytes character = ReadCharacterCarefully(*table, in, i, size);
      if (character == 0) throw DecodeError(codePage, i);
      out = StorePacked(out, character);
      i += PackedSource(character);
    }
    text.Append(buffer, static_cast<std::size_t>(out - buffer));
  }
  return text.Take();
}

std::string EncodeUtf8ToCodePage(std::string_view utf8, CodePage codePage) {
  const EncodeTable* table = EncodeTable::For(codePage);
  if (!table) return IcuEncodeFromUtf8(utf8, codePage);
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  // No longer in CP932; EUC-JP grows for JIS X 0212 characters only.
  ConvertedText bytes(size + 16);
  char buffer[kBufferBytes];
  for (std::size_t i = 0; i < size;) {
    const std::size_t blockEnd = std::min(size, i + kBlockBytes);
    char* out = buffer;
    while (i < blockEnd) {
      char32_t code = 0;
      std::size_t length = 0;
      if (i + 8 <= size) {
        const std::uint64_t word = LoadWord(in + i);
        if (table->ascii.PlainWord(word)) {
          std::memcpy(out, &word, sizeof word);
          out += 8;
          i += 8;
          continue;
        }
        code = ReadUtf8(in + i, length);
      }
      if (length == 0) {  // at the text's end, a four-byte character, or not UTF-8
        length = Utf8CharLength(utf8, i);
        // Not valid UTF-8: ICU reads it as U+FFFD, which its error then names.
        if (length == 0) return IcuEncodeFromUtf8(utf8, codePage);
        code = length == 1 ? in[i] : in[i] & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (in[i + k] & 0x3F);
      }
      const PackedBytes character = code < 0x10000 ? table->bmp[code] : 0;
      if (character == 0) {
        throw EncodeError(codePage, code, CountCharacters(utf8.substr(0, i)));
      }
      out = StorePacked(out, character);
      i += length;
    }
    bytes.Append(buffer, static_cast<std::size_t>(out - buffer));
  }
  return bytes.Take();
}

}  // namespace vornel::platform
