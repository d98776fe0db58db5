#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/source_encoding_memory.h"

namespace vornel::platform {

// Decodes a stream that arrives in pieces, each ending just after a line feed (or at the
// stream's end), to UTF-8, as DecodeText decodes the stream whole: one code page for all of
// it, a UTF-8 byte order mark dropped only at the very start, and a DecodeError's offsets
// counted from the stream's start. No character can be cut by such a piece, since a line
// feed byte is never part of a longer character in UTF-8, CP932 or EUC-JP.
// With the CP932 fallback, the code page is chosen on the first piece that holds a byte the
// two read differently (a byte above 7F, or one of the control bytes 1A, 1C and 7F, which
// the CP932 tables map to one another); the pieces before it read alike in both: UTF-8 when
// that piece is valid UTF-8, CP932 otherwise. A stream in one piece is thus read exactly as
// DecodeText reads it; a longer one is read as UTF-8 from the first such piece on when that piece
// is. Example: StreamDecoder decoder(TextEncoding::Exactly(CodePage::Utf8));
//          decoder.Decode("\xEF\xBB\xBFa\n") == "a\n"; decoder.Decode("b") == "b".
class StreamDecoder {
 public:
  // memory, when given, notes the codes of characters with several (see
  // SourceEncodingMemory) at their offsets in the stream; it must outlive the decoder.
  explicit StreamDecoder(const TextEncoding& encoding, SourceEncodingMemory* memory = nullptr);

  // The next piece as UTF-8. Throws DecodeError as DecodeText does for the whole stream.
  std::string Decode(std::string&& piece);

 private:
  // Where the piece's UTF-8 reading fails (counted in the piece), or npos; skipped receives
  // the length of a byte order mark at the stream's start.
  std::size_t Utf8Failure(std::string_view piece, std::size_t& skipped) const;

  TextEncoding encoding_;
  SourceEncodingMemory* memory_;
  bool decided_;
  std::size_t offset_ = 0;  // bytes of the stream before this piece
  // With the fallback taken: where the UTF-8 reading failed, for messages.
  std::optional<std::size_t> utf8Failure_;
};

}  // namespace vornel::platform
