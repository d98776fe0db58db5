#include "batch/batch_conversion.h"

#include <algorithm>
#include <utility>

#include "batch/piece_pipeline.h"
#include "common/grow_for_overwrite.h"
#include "common/memory_prefault.h"
#include "platform/code_page_codec.h"
#include "platform/file_byte_reader.h"
#include "platform/file_error.h"
#include "platform/stream_decoder.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"

namespace vornel::batch {

namespace {

// A text is converted in pieces that end after a line feed when the dictionaries allow it:
// memory then stays bounded on any input, and output can begin before the input has ended.
// A file of up to kFirstPieceBytes (the usual file) is converted one piece after the other,
// each piece's work shared by both cores: in one piece, or for a dictionary applied over
// chunks (whose working copies grow with the piece) in pieces of equal size up to
// kPieceBytes, since the largest piece sets the peak. A larger input, or one of unknown size,
// converts two pieces side by side, one on each core, while the next is read and the one
// before written (see PiecePipeline); a dictionary applied over chunks then takes pieces of
// kChunkedPieceBytes, so that the two stay within a few megabytes.
constexpr std::size_t kFirstPieceBytes = std::size_t{12} << 20;
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;
constexpr std::size_t kChunkedPieceBytes = std::size_t{2} << 20;
// Bytes of a legacy code page are decoded into a larger text while both are held: their
// pieces are smaller, so that the two together stay within a small multiple of the input.
constexpr std::size_t kLegacyPieceBytes = std::size_t{2} << 20;
constexpr std::size_t kReadStepBytes = std::size_t{1} << 20;

}  // namespace

void ConvertInPieces(const ReadFn& read, std::size_t sizeHint, const std::string& inputName,
                     const StreamSettings& settings, DictionaryChain& chain, HeldOutput& output) {
  const platform::TextEncoding& encoding = settings.input;
  const platform::CodePage outputCodePage = settings.output;
  platform::StreamDecoder decoder(encoding);
  const bool cutAtLineFeeds = chain.KeysHoldNoLineFeed();
  const bool legacy = encoding.codePage != platform::CodePage::Utf8;
  const bool usualFile = sizeHint != 0 && sizeHint <= kFirstPieceBytes;
  std::size_t pieceBytes = kPieceBytes;
  if (legacy) {
    pieceBytes = kLegacyPieceBytes;
  } else if (chain.RewritesChunks() && usualFile) {
    const std::size_t pieces = (sizeHint + kPieceBytes - 1) / kPieceBytes;
    pieceBytes = (sizeHint + pieces - 1) / pieces;
  } else if (chain.RewritesChunks()) {
    pieceBytes = kChunkedPieceBytes;
  }
  // A file known to be larger starts with a usual piece too, so that the second core has work
  // as soon as it has been read.
  std::size_t firstPieceBytes = legacy || chain.RewritesChunks() || sizeHint > kFirstPieceBytes
                                    ? pieceBytes
                                    : kFirstPieceBytes;
  if (settings.pieceBytes != 0) firstPieceBytes = pieceBytes = settings.pieceBytes;
  // Each piece is converted and encoded while the next one is read and checked (and two
  // convert side by side), unless the input is a usual file (each piece then converts alone,
  // on both cores); only this thread decodes and writes, in the pieces' order.
  PiecePipeline pipeline(
      [&](std::string&& text, bool alone) {
        chain.Apply(text, alone);
        return EncodeForOutput(std::move(text), outputCodePage, inputName);
      },
      [&](std::string&& bytes) { output.Add(std::move(bytes)); }, sizeHint != 0);
  std::string rest;           // what followed the last cut, the start of the next piece
  std::size_t readBytes = 0;  // from the input so far
  bool ended = false;
  bool first = true;
  while (!ended) {
    pipeline.MakeRoom();
    std::string text;
    try {
      // The buffer is made only now, when its piece is read, at the size it will fill: of a
      // regular file what is left of it, made ready at once; of a pipe a piece, or for the
      // first piece what comes (it may be all there is).
      const std::size_t wanted = first ? firstPieceBytes : pieceBytes;
      std::size_t room = first ? 0 : wanted;
      if (sizeHint != 0) room = std::min(wanted, sizeHint > readBytes ? sizeHint - readBytes : 0);
      const std::size_t bytes = rest.size() + room + 1;
      std::string pending;
      pending.reserve(bytes - 1);
      if (sizeHint != 0) PrefaultForWriting(pending.data(), pending.capacity());
      pending.append(rest);
      std::string().swap(rest);
      // Read a piece's worth, and on while no line feed ends a piece (one long line).
      std::size_t cut = std::string::npos;
      for (std::size_t target = wanted; !ended;) {
        // In steps, so that a buffer is never filled with zeros far ahead of the bytes.
        while (!ended && pending.size() < target) {
          std::size_t step = std::min(target - pending.size(), kReadStepBytes);
          // Within the buffer while it has room (sized by the hint), so that reading up to
          // the end never grows it: a regular file ends with a read of its last byte of room.
          if (pending.capacity() > pending.size()) {
            step = std::min(step, pending.capacity() - pending.size());
          }
          const std::size_t got = read(pending, step);
          readBytes += got;
          ended = got == 0;
        }
        if (ended) break;
        const std::size_t lineFeed = cutAtLineFeeds ? pending.rfind('\n') : std::string::npos;
        if (lineFeed != std::string::npos) {
          cut = lineFeed + 1;
          break;
        }
        target = pending.size() + pieceBytes;
      }
      first = false;
      std::string piece = std::move(pending);
      if (!ended) {
        rest.assign(piece, cut, std::string::npos);
        piece.resize(cut);
      }
      if (piece.empty()) break;
      try {
        text = decoder.Decode(std::move(piece));
      } catch (const platform::DecodeError& error) {
        throw ConversionError(ConversionError::Kind::InputUndecodable, inputName,
                              platform::DecodeErrorReason(error));
      }
    } catch (...) {
      pipeline.Finish();  // the pieces before the failure are handed on first
      throw;
    }
    if (ended || usualFile) {
      pipeline.AddLast(std::move(text));
    } else {
      pipeline.Add(std::move(text));
    }
  }
  pipeline.Finish();
}

std::string EncodeForOutput(std::string&& text, platform::CodePage codePage,
                            const std::string& inputName) {
  // The converted text is UTF-8 already: handed over, not copied.
  if (codePage == platform::CodePage::Utf8) return std::move(text);
  // Written over the text where the code page allows, so that the text and its bytes are not
  // held at once.
  if (const auto failure = platform::EncodeCodePageInPlace(text, codePage)) {
    const platform::EncodeError error(codePage, failure->character, failure->characterIndex);
    throw ConversionError(ConversionError::Kind::OutputUnencodable, inputName,
                          platform::EncodeErrorReason(error));
  }
  return std::move(text);
}

void ConvertFile(const std::filesystem::path& file, const StreamSettings& settings,
                 DictionaryChain& chain, HeldOutput& output) {
  platform::FileByteReader reader(file);
  const ReadFn read = [&](std::string& bytes, std::size_t count) {
    return reader.ReadInto(bytes, count);
  };
  try {
    ConvertInPieces(read, reader.SizeHint().value_or(0), file.string(), settings, chain, output);
  } catch (const ConversionError& error) {
    if (error.kind() != ConversionError::Kind::InputUndecodable) throw;
    throw platform::FileError(file, error.reason());
  }
}

void ConvertStream(std::istream& input, const std::string& inputName,
                   const StreamSettings& settings, DictionaryChain& chain, HeldOutput& output) {
  const ReadFn read = [&](std::string& bytes, std::size_t count) {
    const std::size_t start = bytes.size();
    GrowForOverwrite(bytes, start + count);
    input.read(bytes.data() + start, static_cast<std::streamsize>(count));
    bytes.resize(start + static_cast<std::size_t>(input.gcount()));
    if (input.bad()) throw ConversionError(ConversionError::Kind::InputUnreadable, inputName, "");
    return bytes.size() - start;
  };
  const std::streamsize available = input.rdbuf()->in_avail();
  ConvertInPieces(read, available > 0 ? static_cast<std::size_t>(available) : 0, inputName,
                  settings, chain, output);
}

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void ConvertFileInPlace(const std::filesystem::path& file, const platform::TextEncoding& input,
                        std::optional<platform::CodePage> outputCodePage, DictionaryChain& chain) {
  platform::TextFileForm form;
  std::string text = platform::ReadTextFile(file, input, form);
  chain.Apply(text);
  const platform::CodePage codePage = outputCodePage.value_or(form.codePage);
  std::string bytes;
  if (form.byteOrderMark && codePage == platform::CodePage::Utf8) bytes = kUtf8ByteOrderMark;
  bytes += EncodeForOutput(std::move(text), codePage, file.string());
  platform::WriteFileReplacing(file, bytes);
}

}  // namespace vornel::batch
