#pragma once

// Converting texts, streams and files through a chain of dictionaries, Qt-free, for the
// command line and any other program (see DictionaryChain for loading the chain).
// Example:
//   batch::DictionaryChain chain({.dictionaries = {{"kana.dic"}}});
//   batch::HeldOutput output(write, 8 << 20);
//   batch::ConvertFile("in.txt", {}, chain, output);
//   output.Finish();

#include <cstddef>
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <string>

#include "batch/conversion_error.h"
#include "batch/dictionary_chain.h"
#include "batch/held_output.h"
#include "platform/code_page.h"

namespace vornel::batch {

// How the inputs of a run are read and its output written.
struct StreamSettings {
  // The code page the inputs are read in (a byte order mark is honoured).
  platform::TextEncoding input;
  // The code page the converted text is written in.
  platform::CodePage output = platform::CodePage::Utf8;
  // Bytes of input per piece (cut after a line feed); 0 lets the size of the input and the
  // dictionaries decide.
  std::size_t pieceBytes = 0;
};

// Appends up to count bytes of an input to bytes; returns how many came (0 at its end).
using ReadFn = std::function<std::size_t(std::string& bytes, std::size_t count)>;

// The converted text (UTF-8) as bytes of the code page, written over the text where it can.
// Throws ConversionError (OutputUnencodable) naming inputName and the first character the
// code page cannot hold.
std::string EncodeForOutput(std::string&& text, platform::CodePage codePage,
                            const std::string& inputName);

// Converts one input and hands its encoded bytes to output, in order. When no key holds a
// line feed the input is read and converted in pieces that end after a line feed, so that
// memory stays bounded on any input and output begins before the input has ended; otherwise
// it is converted whole. sizeHint: how many bytes the input holds when that is known and its
// reads never wait (a regular file), else 0. Throws ConversionError (InputUndecodable, naming
// inputName) when the bytes are not text of the input code page, and whatever read and the
// encoding throw; the pieces before a failure are handed to output first.
void ConvertInPieces(const ReadFn& read, std::size_t sizeHint, const std::string& inputName,
                     const StreamSettings& settings, DictionaryChain& chain, HeldOutput& output);

// ConvertInPieces for a file. Throws platform::FileError when it cannot be read or decoded.
void ConvertFile(const std::filesystem::path& file, const StreamSettings& settings,
                 DictionaryChain& chain, HeldOutput& output);

// ConvertInPieces for a stream, named inputName in messages. Throws ConversionError
// (InputUnreadable) when the stream reports a read failure.
void ConvertStream(std::istream& input, const std::string& inputName,
                   const StreamSettings& settings, DictionaryChain& chain, HeldOutput& output);

// Converts a file into itself: read whole, converted, and written back in outputCodePage (or
// the code page it was read in when unset), with its byte order mark and line breaks as they
// were, replaced atomically. Throws platform::FileError or ConversionError, leaving the file
// untouched.
void ConvertFileInPlace(const std::filesystem::path& file, const platform::TextEncoding& input,
                        std::optional<platform::CodePage> outputCodePage, DictionaryChain& chain);

}  // namespace vornel::batch
