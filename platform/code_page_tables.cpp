#include "platform/code_page_tables.h"

#include <iconv.h>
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

// Calls visit(sequence, entry) for every sequence the table reads as a character, before the
// rows of no character are filled in.
template <typename Visit>
void ForEachCharacter(DecodeTable& table, Visit visit) {
  std::string sequence;
  for (std::size_t first = 0; first < 256; ++first) {
    sequence.assign(1, static_cast<char>(first));
    if (table.single[first] != 0) visit(sequence, table.single[first]);
    for (std::size_t second = 0; second < 256; ++second) {
      sequence.resize(1);
      sequence += static_cast<char>(second);
      // The rows are the table's own (in rows); they are const only to the readers.
      if (table.pairs[first] != nullptr) {
        auto& entry = const_cast<PackedBytes&>(table.pairs[first][second]);
        if (entry != 0) visit(sequence, entry);
      }
      if (table.triples[first] == nullptr || table.triples[first][second] == nullptr) continue;
      const PackedBytes* row = table.triples[first][second];
      for (std::size_t third = 0; third < 256; ++third) {
        auto& entry = const_cast<PackedBytes&>(row[third]);
        if (entry == 0) continue;
        sequence.resize(2);
        sequence += static_cast<char>(third);
        visit(sequence, entry);
      }
    }
  }
}

// Windows reads CP932's single bytes 80, A0 and FD-FF, which ICU's table leaves out.
constexpr std::pair<unsigned char, char32_t> kWindowsSingleBytes[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};

void AddWindowsSingleBytes(DecodeTable& table) {
  for (const auto& [byte, character] : kWindowsSingleBytes) {
    std::string utf8;
    AppendUtf8(utf8, character);
    table.single[byte] = Pack(utf8, 1);
  }
}

// The C library's EUC-JP converter, which reads a whole sequence as one character or fails.
class CLibraryEucJp {
 public:
  CLibraryEucJp() : converter_(iconv_open("WCHAR_T", "EUC-JP")) {}
  ~CLibraryEucJp() {
    if (Available()) iconv_close(converter_);
  }
  CLibraryEucJp(const CLibraryEucJp&) = delete;
  CLibraryEucJp& operator=(const CLibraryEucJp&) = delete;

  bool Available() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

  std::optional<char32_t> Read(std::string_view sequence) {
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    wchar_t out[4];
    char* in = const_cast<char*>(sequence.data());
    std::size_t inLeft = sequence.size();
    char* target = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    if (iconv(converter_, &in, &inLeft, &target, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0 || target != reinterpret_cast<char*>(out + 1)) {
      return std::nullopt;
    }
    return static_cast<char32_t>(out[0]);
  }

 private:
  iconv_t converter_;
};

// Reads every sequence of ICU's EUC-JP table as the C library does: what it refuses is left
// out, and the six codes it reads otherwise (A1C1 as U+301C instead of U+FF5E ...) read as it
// reads them. Sequences ICU refuses are refused by the C library too, which the tests check
// against iconv over every code. Without the C library's converter, ICU's table stays.
void ReadAsTheCLibrary(DecodeTable& table) {
  CLibraryEucJp cLibrary;
  if (!cLibrary.Available()) return;
  ForEachCharacter(table, [&](const std::string& sequence, PackedBytes& entry) {
    const std::optional<char32_t> read = cLibrary.Read(sequence);
    if (!read || *read > 0xFFFF || (*read >= 0xD800 && *read < 0xE000)) {
      entry = 0;
      return;
    }
    if (*read == CodePointOf(entry)) return;
    std::string utf8;
    AppendUtf8(utf8, *read);
    entry = Pack(utf8, sequence.size());
  });
}

// Marks every character that more than one sequence reads as.
void MarkSeveralCodes(DecodeTable& table) {
  std::vector<std::uint8_t> codes(0x10000, 0);
  ForEachCharacter(table, [&](const std::string&, PackedBytes& entry) {
    std::uint8_t& count = codes[CodePointOf(entry)];
    if (count < 2) ++count;
  });
  ForEachCharacter(table, [&](const std::string&, PackedBytes& entry) {
    if (codes[CodePointOf(entry)] > 1) entry |= kSeveralCodes;
  });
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
  for (const auto& [byte, character] : kWindowsSingleBytes) {
    table->Set(character, Pack(std::string(1, static_cast<char>(byte))));
  }
  return table;
}

// A table that writes each character the decoding table reads as the code it is read from
// (the first such code, where there are several).
std::unique_ptr<EncodeTable> InverseOf(const DecodeTable& decoding) {
  auto table = std::make_unique<EncodeTable>();
  std::string sequence;
  const auto add = [&](PackedBytes entry) {
    if (entry == 0) return;
    const char32_t code = CodePointOf(entry);
    if (table->blocks[code >> 8] == nullptr || table->Of(code) == 0) {
      table->Set(code, Pack(sequence));
    }
  };
  for (std::size_t first = 0; first < 256; ++first) {
    sequence.assign(1, static_cast<char>(first));
    add(decoding.single[first]);
    for (std::size_t second = 0; second < 256; ++second) {
      sequence.resize(1);
      sequence += static_cast<char>(second);
      if (decoding.pairs[first] != nullptr) add(decoding.pairs[first][second]);
      if (decoding.triples[first] == nullptr || decoding.triples[first][second] == nullptr) {
        continue;
      }
      for (std::size_t third = 0; third < 256; ++third) {
        sequence.resize(2);
        sequence += static_cast<char>(third);
        add(decoding.triples[first][second][third]);
      }
    }
  }
  return table;
}

// The CP932 and EUC-JP codes of the JIS X 0208 character at a row and cell (1-94 each).
std::pair<unsigned char, unsigned char> ShiftJisCode(int row, int cell) {
  const int lead = ((row - 1) >> 1) + (row <= 62 ? 0x81 : 0xC1);
  int trail = cell + 0x9E;
  if (row % 2 == 1) trail = cell + (cell < 64 ? 0x3F : 0x40);
  return {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
}

// Where the other Japanese code page reads a JIS X 0208 code as another character than this
// one does (the wave dash family), this one writes that character as its own code too, one
// way, unless it has a code of its own for it: Japanese text written on Windows or on Linux
// is then writable in either.
void AddOtherCodePagesReadings(CodePage codePage, EncodeTable& table) {
  const DecodeTable* cp932 = DecodeTable::For(CodePage::Cp932);
  const DecodeTable* eucJp = DecodeTable::For(CodePage::EucJp);
  if (!cp932 || !eucJp) return;
  for (int row = 1; row <= 94; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      const unsigned char eucLead = static_cast<unsigned char>(0xA0 + row);
      const unsigned char eucTrail = static_cast<unsigned char>(0xA0 + cell);
      const auto [sjisLead, sjisTrail] = ShiftJisCode(row, cell);
      const PackedBytes inEucJp = eucJp->pairs[eucLead][eucTrail];
      const PackedBytes inCp932 = cp932->pairs[sjisLead][sjisTrail];
      if (inEucJp == 0 || inCp932 == 0 || CodePointOf(inEucJp) == CodePointOf(inCp932)) continue;
      const bool toCp932 = codePage == CodePage::Cp932;
      const char32_t other = CodePointOf(toCp932 ? inEucJp : inCp932);
      const char own[2] = {static_cast<char>(toCp932 ? sjisLead : eucLead),
                           static_cast<char>(toCp932 ? sjisTrail : eucTrail)};
      if (table.blocks[other >> 8] == nullptr || table.Of(other) == 0) {
        table.Set(other, Pack(std::string_view(own, 2)));
      }
    }
  }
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
