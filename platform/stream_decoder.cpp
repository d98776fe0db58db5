#include "platform/stream_decoder.h"

#include <algorithm>

#include "platform/text_codec.h"
#include "platform/utf8_check.h"

namespace vornel::platform {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// True when every byte reads as the same character in UTF-8 and CP932: ASCII, except the
// control bytes 1A, 1C and 7F, which the CP932 tables map to one another.
bool ReadsAlikeInBoth(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char byte) {
    const auto unit = static_cast<unsigned char>(byte);
    return unit < 0x80 && unit != 0x1A && unit != 0x1C && unit != 0x7F;
  });
}

}  // namespace

StreamDecoder::StreamDecoder(const TextEncoding& encoding)
    : encoding_(encoding),
      decided_(!(encoding.codePage == CodePage::Utf8 && encoding.fallbackToCp932)) {}

std::string StreamDecoder::Decode(std::string&& piece) {
  if (!decided_) {
    if (ReadsAlikeInBoth(piece)) {
      offset_ += piece.size();
      return std::move(piece);
    }
    decided_ = true;
    std::string_view text = piece;
    const std::size_t skipped =
        offset_ == 0 && text.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
    const std::size_t invalid = FirstInvalidUtf8(text.substr(skipped));
    if (invalid != std::string_view::npos) {
      encoding_.codePage = CodePage::Cp932;
      utf8Failure_ = offset_ + skipped + invalid;
    }
  }
  const std::size_t size = piece.size();
  std::string text = DecodeIn(std::move(piece), encoding_.codePage);
  offset_ += size;
  return text;
}

std::string StreamDecoder::DecodeIn(std::string&& piece, CodePage codePage) {
  if (codePage == CodePage::Utf8) {
    const std::size_t skipped =
        offset_ == 0 && std::string_view(piece).starts_with(kUtf8ByteOrderMark)
            ? kUtf8ByteOrderMark.size()
            : 0;
    const std::size_t invalid = FirstInvalidUtf8(std::string_view(piece).substr(skipped));
    if (invalid != std::string_view::npos) {
      throw DecodeError(codePage, offset_ + skipped + invalid);
    }
    // Valid UTF-8 is the text already: handed over, not copied.
    if (skipped != 0) piece.erase(0, skipped);
    return std::move(piece);
  }
  try {
    return DecodeToUtf8(piece, codePage);
  } catch (const DecodeError& error) {
    throw DecodeError(codePage, offset_ + error.byteOffset(), utf8Failure_);
  }
}

}  // namespace vornel::platform
