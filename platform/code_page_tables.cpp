#include "platform/code_page_tables.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/icu_codec.h"
#include "platform/icu_converter.h"
#include "platform/japanese_table_rules.h"
#include "platform/text_codec.h"

namespace vornel::platform {
namespace {

// Skips what does not convert, so that one call probes many sequences; the offsets then say
// which sequences gave a character.
extern "C" void SkipUnmappedCharacter(const void*, UConverterFromUnicodeArgs*, const UChar*,
                                      int32_t, UChar32, UConverterCallbackReason reason,
                                      UErrorCode* status) {
  if (reason <= UCNV_IRREGULAR) *status = U_ZERO_ERROR;
}

// ICU's converter with the strict reading's settings (no fallback), but skipping instead of
// stopping at what does not convert when skipping is asked for.
IcuConverter OpenProbe(CodePage codePage, bool skipping) {
  UErrorCode status = U_ZERO_ERROR;
  IcuConverter converter(ucnv_open(IcuConverterName(codePage), &status));
  if (U_FAILURE(status)) return nullptr;
  if (skipping) {
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr,
                        &status);
    ucnv_setFromUCallBack(converter.get(), SkipUnmappedCharacter, nullptr, nullptr, nullptr,
                          &status);
  } else {
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
  }
  ucnv_setFallback(converter.get(), false);
  return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

PackedBytes Pack(std::string_view bytes, std::size_t sourceLength = 0) {
  return PackBytes(bytes, sourceLength);
}

// The UTF-8 of one BMP character given as UTF-16, read from sourceLength bytes, packed;
// nothing for anything else.
std::optional<PackedBytes> PackUtf8(std::u16string_view units, std::size_t sourceLength) {
  if (units.size() != 1 || (units[0] & 0xF800) == 0xD800) return std::nullopt;
  std::string utf8;
  AppendUtf8(utf8, units[0]);
  return Pack(utf8, sourceLength);
}

// Buffers that every probe reuses, so that probing touches little fresh memory.
struct ProbeBuffers {
  std::string bytes;
  std::u16string units;
  std::vector<int32_t> offsets;
};

// Probes "prefix, then each byte, then LF" for each prefix of one length, and puts what each
// sequence reads as into its prefix's row. LF is never part of a longer character, so a
// sequence that does not read cannot take the next one's bytes with it; skipped, it leaves
// no character at its offset. False when some read cannot be held by the tables.
bool ProbeRows(UConverter* converter, const std::vector<std::string>& prefixes,
               const std::vector<std::array<PackedBytes, 256>*>& rows, ProbeBuffers& buffers) {
  constexpr std::size_t kRowsAtOnce = 16;
  for (std::size_t first = 0; first < prefixes.size(); first += kRowsAtOnce) {
    const std::size_t last = std::min(prefixes.size(), first + kRowsAtOnce);
    const std::size_t stride = prefixes[first].size() + 2;
    std::string& probe = buffers.bytes;
    probe.clear();
    for (std::size_t i = first; i < last; ++i) {
      for (int byte = 0; byte < 256; ++byte) {
        probe += prefixes[i];
        probe += static_cast<char>(byte);
        probe += '\n';
      }
    }
    // A probe reads as at most one unit per byte, since the tables hold BMP characters only.
    buffers.units.resize(probe.size() + 16);
    buffers.offsets.resize(buffers.units.size());
    ucnv_resetToUnicode(converter);
    const char* source = probe.data();
    UChar* const targetStart = reinterpret_cast<UChar*>(buffers.units.data());
    UChar* target = targetStart;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, targetStart + buffers.units.size(), &source,
                   probe.data() + probe.size(), buffers.offsets.data(), true, &status);
    if (U_FAILURE(status)) return false;
    const auto count = static_cast<std::size_t>(target - targetStart);
    for (std::size_t unit = 0; unit < count;) {
      const auto offset = static_cast<std::size_t>(buffers.offsets[unit]);
      std::size_t end = unit + 1;
      while (end < count && static_cast<std::size_t>(buffers.offsets[end]) == offset) ++end;
      if (offset % stride == 0) {  // else a byte read after a sequence that failed
        const std::optional<PackedBytes> packed =
            PackUtf8(std::u16string_view(buffers.units).substr(unit, end - unit), stride - 1);
        if (!packed) return false;
        const std::size_t sequence = first * 256 + offset / stride;
        (*rows[sequence / 256])[sequence % 256] = *packed;
      }
      unit = end;
    }
  }
  return true;
}

enum class AloneReading { Character, Prefix, Nothing, Unsupported };

// How a sequence reads by itself: as one character (packed), as the start of a longer one,
// or as nothing.
AloneReading ReadAlone(UConverter* converter, std::string_view bytes, PackedBytes& packed) {
  char16_t units[8];
  ucnv_resetToUnicode(converter);
  const char* source = bytes.data();
  UChar* target = reinterpret_cast<UChar*>(units);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_toUnicode(converter, &target, target + 8, &source, bytes.data() + bytes.size(), nullptr,
                 true, &status);
  if (status == U_TRUNCATED_CHAR_FOUND) return AloneReading::Prefix;
  if (U_FAILURE(status)) return AloneReading::Nothing;
  const auto read = PackUtf8(
      {units, static_cast<std::size_t>(target - reinterpret_cast<UChar*>(units))}, bytes.size());
  if (!read) return AloneReading::Unsupported;
  packed = *read;
  return AloneReading::Character;
}

std::unique_ptr<DecodeTable> BuildDecodeTable(CodePage codePage) {
  const IcuConverter stopping = OpenProbe(codePage, false);
  const IcuConverter skipping = OpenProbe(codePage, true);
  if (!stopping || !skipping) return nullptr;
  auto table = std::make_unique<DecodeTable>();
  std::vector<std::string> leads;
  std::vector<std::array<PackedBytes, 256>*> pairRows;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string sequence(1, static_cast<char>(byte));
    switch (ReadAlone(stopping.get(), sequence, table->single[byte])) {
      case AloneReading::Unsupported:
        return nullptr;
      case AloneReading::Prefix:
        leads.push_back(sequence);
        pairRows.push_back(&table->rows.emplace_back());
        break;
      default:
        break;
    }
  }
  ProbeBuffers buffers;
  if (!ProbeRows(skipping.get(), leads, pairRows, buffers)) return nullptr;

  // A lead byte of which no pair reads may begin three-byte characters (EUC-JP's 8F).
  std::vector<std::string> prefixes;
  std::vector<std::array<PackedBytes, 256>*> tripleRows;
  for (std::size_t i = 0; i < leads.size(); ++i) {
    const auto lead = static_cast<unsigned char>(leads[i][0]);
    std::array<PackedBytes, 256>& row = *pairRows[i];
    if (std::any_of(row.begin(), row.end(), [](PackedBytes packed) { return packed != 0; })) {
      table->pairs[lead] = row.data();
      continue;
    }
    if (ucnv_getMaxCharSize(stopping.get()) < 3) continue;
    std::array<const PackedBytes*, 256>* seconds = nullptr;
    for (int second = 0; second < 256; ++second) {
      const std::string prefix = leads[i] + static_cast<char>(second);
      PackedBytes ignored = 0;
      if (ReadAlone(stopping.get(), prefix, ignored) != AloneReading::Prefix) continue;
      if (!seconds) {
        seconds = &table->tripleRows.emplace_back();
        table->triples[lead] = seconds->data();
      }
      std::array<PackedBytes, 256>& thirds = table->rows.emplace_back();
      (*seconds)[second] = thirds.data();
      prefixes.push_back(prefix);
      tripleRows.push_back(&thirds);
    }
  }
  if (!ProbeRows(skipping.get(), prefixes, tripleRows, buffers)) return nullptr;

  if (codePage == CodePage::Cp932) AddWindowsSingleBytes(*table);
  if (codePage == CodePage::EucJp) ReadAsTheCLibrary(*table);
  MarkSeveralCodes(*table);
  for (std::size_t byte = 0; byte < 256; ++byte) {
    table->sourceLength[byte] = table->triples[byte] ? 3 : table->pairs[byte] ? 2 : 1;
  }
  static constexpr std::array<PackedBytes, 256> kNoCharacters{};
  for (const PackedBytes*& row : table->pairs) {
    if (!row) row = kNoCharacters.data();
  }
  for (int byte = 0; byte < 0x80; ++byte) {
    if (table->single[byte] != Pack(std::string(1, static_cast<char>(byte)), 1)) {
      table->ascii.Add(static_cast<unsigned char>(byte));
    }
  }
  return table;
}

// CP932's table as ICU's strict converter writes each character that some sequence reads as.
std::unique_ptr<EncodeTable> WriteThroughIcu(CodePage codePage, const DecodeTable& decoding) {
  const IcuConverter converter = OpenProbe(codePage, true);
  if (!converter) return nullptr;
  // The characters that can be written: those that some sequence reads as, and the private
  // use characters, which ICU writes by their fallback mappings even without fallbacks. The
  // others are not tried: ICU takes far longer over a character it cannot write.
  std::vector<bool> candidate(0x10000, false);
  const auto addRow = [&](const PackedBytes* row) {
    for (std::size_t i = 0; row && i < 256; ++i) {
      if (row[i] != 0) candidate[CodePointOf(row[i])] = true;
    }
  };
  addRow(decoding.single.data());
  for (std::size_t lead = 0; lead < 256; ++lead) {
    addRow(decoding.pairs[lead]);
    for (std::size_t second = 0; decoding.triples[lead] && second < 256; ++second) {
      addRow(decoding.triples[lead][second]);
    }
  }
  for (char32_t code = 0xE000; code <= 0xF8FF; ++code) candidate[code] = true;

  auto table = std::make_unique<EncodeTable>();
  // In pieces through small buffers used again for each, so that little memory is touched.
  constexpr std::size_t kPiece = 1024;
  std::u16string characters;
  std::string bytes;
  std::vector<int32_t> offsets;
  for (char32_t next = 0; next < 0x10000;) {
    characters.clear();
    for (; next < 0x10000 && characters.size() < kPiece; ++next) {
      if (candidate[next]) characters += static_cast<char16_t>(next);
    }
    bytes.resize(3 * characters.size() + 16);
    offsets.resize(bytes.size());
    ucnv_resetFromUnicode(converter.get());
    const UChar* source = reinterpret_cast<const UChar*>(characters.data());
    char* target = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_fromUnicode(converter.get(), &target, bytes.data() + bytes.size(), &source,
                     source + characters.size(), offsets.data(), true, &status);
    if (U_FAILURE(status)) return nullptr;  // also where some character takes over 3 bytes
    const auto written = static_cast<std::size_t>(target - bytes.data());
    for (std::size_t start = 0; start < written;) {
      std::size_t end = start + 1;
      while (end < written && offsets[end] == offsets[start]) ++end;
      const char32_t code = characters[static_cast<std::size_t>(offsets[start])];
      // Characters come in order: a block is new, or the last one made.
      if (!table->blocks[code >> 8])
        table->blocks[code >> 8] = table->storage.emplace_back().data();
      table->storage.back()[code & 0xFF] = Pack(std::string_view(bytes).substr(start, end - start));
      start = end;
    }
  }
  AddWindowsSingleBytes(*table);
  return table;
}

std::unique_ptr<EncodeTable> BuildEncodeTable(CodePage codePage) {
  const DecodeTable* decoding = DecodeTable::For(codePage);
  if (!decoding) return nullptr;
  std::unique_ptr<EncodeTable> table =
      codePage == CodePage::EucJp ? InverseOf(*decoding) : WriteThroughIcu(codePage, *decoding);
  if (!table) return nullptr;
  AddOtherCodePagesReadings(codePage, *table);
  static constexpr std::array<PackedBytes, 256> kNoCharacters{};
  for (const PackedBytes*& row : table->blocks) {
    if (!row) row = kNoCharacters.data();
  }
  for (int code = 0; code < 0x80; ++code) {
    if (table->Of(static_cast<char32_t>(code)) != Pack(std::string(1, static_cast<char>(code)))) {
      table->ascii.Add(static_cast<unsigned char>(code));
    }
  }
  return table;
}

}  // namespace

PackedBytes PackBytes(std::string_view bytes, std::size_t sourceLength) {
  PackedBytes packed = static_cast<PackedBytes>(bytes.size() | (sourceLength << 4)) << 24;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    packed |= static_cast<PackedBytes>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return packed;
}

char32_t CodePointOf(PackedBytes utf8) {
  const auto byte = [&](std::size_t i) { return char32_t((utf8 >> (8 * i)) & 0xFF); };
  switch (PackedLength(utf8)) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    default:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  }
}

void EncodeTable::Set(char32_t code, PackedBytes bytes) {
  const PackedBytes* block = blocks[code >> 8];
  for (std::array<PackedBytes, 256>& own : storage) {
    if (own.data() == block) {
      own[code & 0xFF] = bytes;
      return;
    }
  }
  std::array<PackedBytes, 256>& copy = storage.emplace_back();
  if (block != nullptr) std::copy_n(block, 256, copy.begin());
  copy[code & 0xFF] = bytes;
  blocks[code >> 8] = copy.data();
}

void AsciiExceptions::Add(unsigned char byte) {
  if (count == kMaxExceptions) {
    tooMany = true;
    return;
  }
  repeated[count++] = 0x0101010101010101ULL * byte;
}

// Each table is built at its first use only (thread-safe, as every static's initialisation).
const DecodeTable* DecodeTable::For(CodePage codePage) {
  if (codePage == CodePage::Cp932) {
    static const std::unique_ptr<DecodeTable> cp932 = BuildDecodeTable(CodePage::Cp932);
    return cp932.get();
  }
  if (codePage == CodePage::EucJp) {
    static const std::unique_ptr<DecodeTable> eucJp = BuildDecodeTable(CodePage::EucJp);
    return eucJp.get();
  }
  return nullptr;
}

const EncodeTable* EncodeTable::For(CodePage codePage) {
  if (codePage == CodePage::Cp932) {
    static const std::unique_ptr<EncodeTable> cp932 = BuildEncodeTable(CodePage::Cp932);
    return cp932.get();
  }
  if (codePage == CodePage::EucJp) {
    static const std::unique_ptr<EncodeTable> eucJp = BuildEncodeTable(CodePage::EucJp);
    return eucJp.get();
  }
  return nullptr;
}

}  // namespace vornel::platform
