#include "platform/code_page_codec.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

#include "platform/code_page_tables.h"
#include "platform/icu_codec.h"
#include "platform/source_encoding_memory.h"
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

// Copies the eight bytes from in[i] on when they are all ASCII that stands for itself.
inline bool CopyPlainWord(const AsciiExceptions& ascii, const unsigned char* in, std::size_t size,
                          std::size_t& i, char*& out) {
  if (i + 8 > size) return false;
  const std::uint64_t word = LoadWord(in + i);
  if (!ascii.PlainWord(word)) return false;
  std::memcpy(out, &word, sizeof word);
  out += 8;
  i += 8;
  return true;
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

// The converted text, to which blocks are appended: emptied and reserved once at its
// expected size.
class ConvertedText {
 public:
  ConvertedText(std::string& text, std::size_t expectedSize) : text_(text) {
    text_.clear();
    text_.reserve(expectedSize);
  }

  void Append(const char* data, std::size_t size) { text_.append(data, size); }

 private:
  std::string& text_;
};

std::size_t CountCharacters(std::string_view validUtf8) {
  return static_cast<std::size_t>(std::count_if(validUtf8.begin(), validUtf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

namespace {

// Tells the memory which of its codes a character with several was read from.
void NoteCode(SourceEncodingMemory& memory, CodePage codePage, PackedBytes character,
              const unsigned char* at, std::size_t offset) {
  memory.Note(codePage, CodePointOf(character),
              std::string_view(reinterpret_cast<const char*>(at), PackedSource(character)), offset);
}

template <bool kNoting>
std::optional<std::size_t> DecodeThroughTable(std::string_view bytes, CodePage codePage,
                                              const DecodeTable* table, std::string& text,
                                              SourceEncodingMemory* memory,
                                              std::size_t firstOffset) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // Japanese text takes half as much again in UTF-8 (two bytes become three); text with
  // more single-byte kana grows the string once more.
  ConvertedText converted(text, size + size / 2 + 16);
  char buffer[kBufferBytes];
  for (std::size_t i = 0; i < size;) {
    const std::size_t blockEnd = std::min(size, i + kBlockBytes);
    char* out = buffer;
    while (i < blockEnd) {
      if (i + 8 <= size) {
        if (CopyPlainWord(table->ascii, in, size, i, out)) continue;
        const unsigned char lead = in[i];
        const PackedBytes character = table->single[lead] | table->pairs[lead][in[i + 1]];
        if (character != 0) {
          if constexpr (kNoting) {
            if ((character & kSeveralCodes) != 0) {
              NoteCode(*memory, codePage, character, in + i, firstOffset + i);
            }
          }
          out = StorePacked(out, character);
          i += table->sourceLength[lead];
          continue;
        }
      }
      const PackedBytes character = ReadCharacterCarefully(*table, in, i, size);
      if (character == 0) return i;
      if constexpr (kNoting) {
        if ((character & kSeveralCodes) != 0) {
          NoteCode(*memory, codePage, character, in + i, firstOffset + i);
        }
      }
      out = StorePacked(out, character);
      i += PackedSource(character);
    }
    converted.Append(buffer, static_cast<std::size_t>(out - buffer));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> DecodeCodePage(std::string_view bytes, CodePage codePage,
                                          std::string& text, SourceEncodingMemory* memory,
                                          std::size_t firstOffset) {
  const DecodeTable* table = DecodeTable::For(codePage);
  if (!table) {
    std::u16string utf16;
    const std::optional<std::size_t> failure = IcuDecode(bytes, codePage, utf16);
    text = Utf16ToUtf8(utf16);
    return failure;
  }
  if (memory != nullptr) {
    return DecodeThroughTable<true>(bytes, codePage, table, text, memory, firstOffset);
  }
  return DecodeThroughTable<false>(bytes, codePage, table, text, nullptr, 0);
}

namespace {

// The encoding loop, writing each block of bytes through sink.Append(data, size) once the
// block has been read whole. table is valid and utf8 valid UTF-8. charactersBefore(i,
// blockStart) counts the characters before utf8[i], for an error; utf8 from blockStart on is
// always still the text as it came.
template <typename Sink, typename CharactersBefore>
std::optional<Unwritable> EncodeBlocks(std::string_view utf8, const EncodeTable& table, Sink& sink,
                                       CharactersBefore charactersBefore) {
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  char buffer[kBufferBytes];
  for (std::size_t i = 0; i < size;) {
    const std::size_t blockStart = i;
    const std::size_t blockEnd = std::min(size, i + kBlockBytes);
    const auto unwritable = [&](char32_t code, std::size_t at) {
      return Unwritable{code, charactersBefore(at, blockStart)};
    };
    char* out = buffer;
    while (i < blockEnd) {
      const unsigned char lead = in[i];
      if ((lead & 0xF0) == 0xE0) {
        // Most of Japanese, taken a run at a time, where the branches are foreseeable.
        do {
          const char32_t code =
              ((in[i] & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
          const PackedBytes character = table.Of(code);
          if (character == 0) return unwritable(code, i);
          out = StorePacked(out, character);
          i += 3;
        } while (i < blockEnd && (in[i] & 0xF0) == 0xE0);
        continue;
      }
      if (lead < 0x80) {
        if (CopyPlainWord(table.ascii, in, size, i, out)) continue;
        const PackedBytes character = table.Of(lead);
        if (character == 0) return unwritable(lead, i);
        out = StorePacked(out, character);
        i += 1;
        continue;
      }
      if (lead < 0xE0) {
        const char32_t code = ((lead & 0x1F) << 6) | (in[i + 1] & 0x3F);
        const PackedBytes character = table.Of(code);
        if (character == 0) return unwritable(code, i);
        out = StorePacked(out, character);
        i += 2;
        continue;
      }
      // Four bytes: beyond the BMP, which neither code page holds.
      return unwritable(((lead & 0x07) << 18) | ((in[i + 1] & 0x3F) << 12) |
                            ((in[i + 2] & 0x3F) << 6) | (in[i + 3] & 0x3F),
                        i);
    }
    sink.Append(buffer, static_cast<std::size_t>(out - buffer), blockStart, i);
  }
  return std::nullopt;
}

// Blocks written back over the text they came from: each block's bytes are never more than
// the UTF-8 it was read from (CP932), and the block is read whole before it is written, so
// the writing never reaches text not yet read.
class OverwrittenText {
 public:
  explicit OverwrittenText(std::string& text) : text_(text) {}
  void Append(const char* data, std::size_t size, std::size_t, std::size_t) {
    std::memmove(text_.data() + written_, data, size);
    written_ += size;
  }
  // The characters written so far, counted in the CP932 bytes themselves (only an error
  // needs them, and the UTF-8 they came from is overwritten): a byte of 0x81-0x9F or
  // 0xE0-0xFC starts a character of two bytes, any other byte is a character.
  std::size_t CharactersWritten() const {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < written_; ++characters) {
      const auto byte = static_cast<unsigned char>(text_[i]);
      i += (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? 2 : 1;
    }
    return characters;
  }
  std::size_t Written() const { return written_; }

 private:
  std::string& text_;
  std::size_t written_ = 0;
};

}  // namespace

namespace {

// The table that writes the characters the memory holds as they were read, where they were
// read in this code page: the code page's own table, with the blocks of those characters
// copied and changed.
class RememberedCodesTable {
 public:
  RememberedCodesTable(const EncodeTable* table, CodePage codePage,
                       const SourceEncodingMemory* memory)
      : table_(table) {
    if (!table || !memory || memory->codePage() != codePage) return;
    std::map<char32_t, std::string> codes = memory->Codes();
    for (const auto& [character, code] : codes) {
      if (character < 0x80 || character > 0xFFFF || code.size() > 3) continue;
      const PackedBytes packed = PackBytes(code);
      if (table->Of(character) == packed) continue;
      if (!own_) {
        own_ = std::make_unique<EncodeTable>();
        own_->blocks = table->blocks;
        own_->ascii = table->ascii;
      }
      own_->Set(character, packed);
    }
    if (own_) table_ = own_.get();
  }

  const EncodeTable* get() const { return table_; }

 private:
  const EncodeTable* table_;
  std::unique_ptr<EncodeTable> own_;
};

// Text with what is not UTF-8 read as U+FFFD, as the writers name it.
std::string WithReplacementCharacters(std::string_view utf8) {
  return Utf16ToUtf8(Utf8ToUtf16(utf8));
}

}  // namespace

std::optional<Unwritable> EncodeCodePage(std::string_view utf8, CodePage codePage,
                                         std::string& bytes, const SourceEncodingMemory* memory) {
  const RememberedCodesTable remembered(EncodeTable::For(codePage), codePage, memory);
  const EncodeTable* table = remembered.get();
  if (!table) return IcuEncode(utf8, codePage, bytes);
  // Not valid UTF-8: what is wrong reads as U+FFFD, which the error then names. Checked first
  // (fast), so that the loop below needs no checks.
  if (FirstInvalidUtf8(utf8) != std::string_view::npos) {
    return EncodeCodePage(WithReplacementCharacters(utf8), codePage, bytes, memory);
  }
  // No longer in CP932; EUC-JP grows for JIS X 0212 characters only.
  struct Appended {
    ConvertedText converted;
    void Append(const char* data, std::size_t size, std::size_t, std::size_t) {
      converted.Append(data, size);
    }
  } sink{ConvertedText(bytes, utf8.size() + 16)};
  return EncodeBlocks(utf8, *table, sink, [&](std::size_t at, std::size_t) {
    return CountCharacters(utf8.substr(0, at));
  });
}

std::optional<Unwritable> EncodeCodePageInPlace(std::string& text, CodePage codePage,
                                                const SourceEncodingMemory* memory) {
  const RememberedCodesTable remembered(
      codePage == CodePage::Cp932 ? EncodeTable::For(codePage) : nullptr, codePage, memory);
  const EncodeTable* table = remembered.get();
  if (!table || FirstInvalidUtf8(text) != std::string_view::npos) {
    std::string bytes;
    const std::optional<Unwritable> failure = EncodeCodePage(text, codePage, bytes, memory);
    if (!failure) text.swap(bytes);
    return failure;
  }
  OverwrittenText sink(text);
  const std::string_view utf8(text);
  const std::optional<Unwritable> failure =
      EncodeBlocks(utf8, *table, sink, [&](std::size_t at, std::size_t blockStart) {
        return sink.CharactersWritten() + CountCharacters(utf8.substr(blockStart, at - blockStart));
      });
  if (!failure) text.resize(sink.Written());
  return failure;
}

std::string DecodeCodePageToUtf8(std::string_view bytes, CodePage codePage) {
  std::string text;
  if (const auto failure = DecodeCodePage(bytes, codePage, text)) {
    throw DecodeError(codePage, *failure);
  }
  return text;
}

std::string EncodeUtf8ToCodePage(std::string_view utf8, CodePage codePage) {
  std::string bytes;
  if (const auto failure = EncodeCodePage(utf8, codePage, bytes)) {
    throw EncodeError(codePage, failure->character, failure->characterIndex);
  }
  return bytes;
}

}  // namespace vornel::platform
