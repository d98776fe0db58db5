#include "platform/stream_decoder.h"

#include <algorithm>

#include "platform/text_codec.h"
#include "platform/utf8_check.h"

namespace vornel::platform {
namespace {

// True when every byte reads as the same character in UTF-8 and CP932: ASCII, except the
// control bytes 1A, 1C and 7F, which the CP932 tables map to one another.
bool ReadsAlikeInBoth(std::string_view bytes) {
  const auto differs = [](char byte) {
    const auto unit = static_cast<unsigned char>(byte);
    return static_cast<unsigned>(unit >= 0x80) | static_cast<unsigned>(unit == 0x1A) |
           static_cast<unsigned>(unit == 0x1C) | static_cast<unsigned>(unit == 0x7F);
  };
  // Blocks of 64 bytes with no exit inside, which the compiler turns into vector compares:
  // an ASCII text of megabytes is checked at memory speed, not a byte at a time.
  constexpr std::size_t kBlock = 64;
  std::size_t at = 0;
  for (; at + kBlock <= bytes.size(); at += kBlock) {
    unsigned any = 0;
    for (std::size_t k = 0; k < kBlock; ++k) any |= differs(bytes[at + k]);
    if (any != 0) return false;
  }
  for (; at < bytes.size(); ++at) {
    if (differs(bytes[at]) != 0) return false;
  }
  return true;
}

}  // namespace

StreamDecoder::StreamDecoder(const TextEncoding& encoding, SourceEncodingMemory* memory)
    : encoding_(encoding),
      memory_(memory),
      decided_(!(encoding.codePage == CodePage::Utf8 && encoding.fallbackToCp932)) {}

std::size_t StreamDecoder::Utf8Failure(std::string_view piece, std::size_t& skipped) const {
  skipped = offset_ == 0 && piece.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
  const std::size_t invalid = FirstInvalidUtf8(piece.substr(skipped));
  return invalid == std::string_view::npos ? invalid : skipped + invalid;
}

std::string StreamDecoder::Decode(std::string&& piece) {
  const std::size_t size = piece.size();
  if (!decided_ && ReadsAlikeInBoth(piece)) {
    offset_ += size;
    return std::move(piece);
  }
  std::string text;
  if (encoding_.codePage == CodePage::Utf8) {
    std::size_t skipped = 0;
    const std::size_t invalid = Utf8Failure(piece, skipped);
    if (invalid == std::string_view::npos) {
      // Valid UTF-8 is the text already: handed over, not copied.
      piece.erase(0, skipped);
      text = std::move(piece);
    } else if (decided_) {
      throw DecodeError(CodePage::Utf8, offset_ + invalid);
    } else {
      encoding_.codePage = CodePage::Cp932;
      utf8Failure_ = offset_ + invalid;
    }
  }
  decided_ = true;
  if (encoding_.codePage != CodePage::Utf8) {
    try {
      text = DecodeToUtf8(piece, encoding_.codePage, memory_, offset_);
      std::string().swap(piece);  // the piece's memory is free before the text is converted
    } catch (const DecodeError& error) {
      throw DecodeError(encoding_.codePage, offset_ + error.byteOffset(), utf8Failure_);
    }
  }
  offset_ += size;
  return text;
}

}  // namespace vornel::platform
