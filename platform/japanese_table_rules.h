#pragma once

#include <memory>

#include "platform/code_page.h"
#include "platform/code_page_tables.h"

namespace vornel::platform {

// The rules by which vornel's CP932 and EUC-JP tables differ from ICU's converters, applied to
// the tables ICU's converters build (code_page_tables.cpp) before they are used.

// CP932's single bytes 80, A0 and FD-FF, which ICU's table leaves out, read as Windows reads
// them (U+0080, U+F8F0-U+F8F3) and are written back to the same bytes.
void AddWindowsSingleBytes(DecodeTable& table);
void AddWindowsSingleBytes(EncodeTable& table);

// Reads every sequence of ICU's EUC-JP table as the C library's iconv does: what it refuses is
// left out, and the codes it reads otherwise read as it reads them. Without the C library's
// converter the table stays as it is.
void ReadAsTheCLibrary(DecodeTable& table);

// Marks with kSeveralCodes every character that more than one sequence reads as. Call it
// before the rows of no character are filled in.
void MarkSeveralCodes(DecodeTable& table);

// A table that writes each character the decoding table reads as the code it is read from
// (the first such code, where there are several). Its rows of no character are not filled in.
std::unique_ptr<EncodeTable> InverseOf(const DecodeTable& decoding);

// Where the other Japanese code page reads a JIS X 0208 code as another character than this
// one does (the wave dash family), this one writes that character as its own code too, one
// way, unless it has a code of its own for it.
void AddOtherCodePagesReadings(CodePage codePage, EncodeTable& table);

}  // namespace vornel::platform
