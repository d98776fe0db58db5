#include "platform/japanese_table_rules.h"

#include <iconv.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_codec.h"

namespace vornel::platform {
namespace {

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

// The CP932 and EUC-JP codes of the JIS X 0208 character at a row and cell (1-94 each).
std::pair<unsigned char, unsigned char> ShiftJisCode(int row, int cell) {
  const int lead = ((row - 1) >> 1) + (row <= 62 ? 0x81 : 0xC1);
  int trail = cell + 0x9E;
  if (row % 2 == 1) trail = cell + (cell < 64 ? 0x3F : 0x40);
  return {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
}

}  // namespace

void AddWindowsSingleBytes(DecodeTable& table) {
  for (const auto& [byte, character] : kWindowsSingleBytes) {
    std::string utf8;
    AppendUtf8(utf8, character);
    table.single[byte] = PackBytes(utf8, 1);
  }
}

void AddWindowsSingleBytes(EncodeTable& table) {
  for (const auto& [byte, character] : kWindowsSingleBytes) {
    table.Set(character, PackBytes(std::string(1, static_cast<char>(byte))));
  }
}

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
    entry = PackBytes(utf8, sequence.size());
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

// A table that writes each character the decoding table reads as the code it is read from
// (the first such code, where there are several).
std::unique_ptr<EncodeTable> InverseOf(const DecodeTable& decoding) {
  auto table = std::make_unique<EncodeTable>();
  std::string sequence;
  const auto add = [&](PackedBytes entry) {
    if (entry == 0) return;
    const char32_t code = CodePointOf(entry);
    if (table->blocks[code >> 8] == nullptr || table->Of(code) == 0) {
      table->Set(code, PackBytes(sequence));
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
        table.Set(other, PackBytes(std::string_view(own, 2)));
      }
    }
  }
}

}  // namespace vornel::platform
