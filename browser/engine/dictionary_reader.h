#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/engine/convert_failure.h"
#include "browser/engine/pairs.h"
#include "platform/code_page.h"

namespace vornel::browser {

// How the browser reads a dictionary. It differs from the converter's reading: lines end
// at CR LF, CR or LF (dictionaries written on Windows and on Linux alike), the separator is the
// first SPACE and only when there is none the first TAB, there are no escape sequences, and a line
// without a separator (an empty line included) stops the reading as a failure.
//
// SPACE and TAB are found under the text comparison of the Japanese locale, which ignores
// character width: a SPACE is U+0020 or U+3000 (IDEOGRAPHIC SPACE, the full-width space);
// a TAB is U+0009 only. No other character counts as either.

// The lines of decoded dictionary text: a line ends at CR LF, CR or LF; a last line with no
// line break still counts, an empty text has no lines. LF CR is two line breaks.
// Example: u"a b\r\nc d\ne f\rg h" gives u"a b", u"c d", u"e f", u"g h".
std::vector<std::u16string_view> SplitDictionaryLines(std::u16string_view text);

// One line as the browser reads it.
struct DictionaryLine {
  enum class Kind {
    Comment,      // first character "#", ";" or "'"
    Pair,         // key and value hold the two sides
    NoSeparator,  // neither a SPACE nor a TAB: the failure path
  };
  Kind kind = Kind::NoSeparator;
  std::u16string key;
  std::u16string value;
};

// Splits one line at its first SPACE, else its first TAB (see above).
// Example: u"a\tb c" gives the key u"a\tb" and the value u"c".
DictionaryLine ParseDictionaryLine(std::u16string_view line);

// Called after every pair line (not after comment lines); the window processes its
// pending events there. Returning false abandons the reading (the window is going away):
// the file is closed, pairs keeps what was read so far and a failure is returned.
using AfterPairLine = std::function<bool()>;

// Reads the dictionary file at path into pairs: Count = 0, then the file is opened through
// the process's single dictionary file slot and read line by line, each pair line stored at
// index Count and Count incremented. The whole file is decoded in one code page (the
// encoding's, or CP932 when it falls back), before any pair is stored.
// Returns nothing when every line was read, else the failure, which leaves in pairs the pairs
// read before it:
// - the slot is taken: another reading, in this window or any other, is still running (its
//   pairs are not touched);
// - the file cannot be opened or read (missing, a folder, no permission);
// - the bytes are not text of the code page;
// - a line holds neither a SPACE nor a TAB (an empty line included; a file ending in two line
//   breaks ends in an empty line);
// - afterPairLine returned false.
// The slot is given back (the file closed) on every return. No 16-bit limits: any number of
// pairs, a separator at any position.
std::optional<ConvertFailure> ReadDictionary(
    const std::filesystem::path& path, Pairs& pairs, const AfterPairLine& afterPairLine,
    const platform::TextEncoding& encoding = platform::TextEncoding::ForDictionaries());

}  // namespace vornel::browser
