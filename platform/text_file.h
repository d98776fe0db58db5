#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/output_file.h"
#include "platform/source_encoding_memory.h"
#include "platform/text_codec.h"

namespace vornel::platform {

// Reads a whole file as bytes. Throws FileError when it cannot be opened (missing, no
// permission, a folder) or read. Only regular files are read unless AllowReadingSpecialFiles
// said otherwise: a named pipe without a writer would wait forever, and a device may never
// end, which a window reading on its user-interface thread cannot afford. Every reader of
// files and dictionaries comes through here, so all programs share the rule.
std::string ReadFileBytes(const std::filesystem::path& path);

// Lets ReadFileBytes read named pipes, devices and sockets too, as a command-line filter
// does (vornel <(command) reads a pipe). Process-wide; off unless set.
void AllowReadingSpecialFiles(bool allowed);
bool SpecialFilesReadable();

// Text-mode lines of raw bytes: a line ends at LF; a CR directly before that LF is not
// part of the line; a CR anywhere else is an ordinary character; byte 0x1A ends the
// input; a last line without LF still counts. Example: "a\r\nb\rc\x1a" gives "a", "b\rc".
std::vector<std::string_view> SplitTextModeLines(std::string_view bytes);

// Reads a file in text mode and decodes every line to UTF-8 (the whole file in one code
// page, chosen by ResolveDecoding). Throws FileError on open or read failure, and on bytes
// that the code page cannot read (the reason names the offset).
std::vector<std::string> ReadTextModeLines(const std::filesystem::path& path,
                                           const TextEncoding& encoding);

// The same lines as ReadTextModeLines gives, as one decoded text for SplitTextModeLines to
// cut (the text ends where 0x1A ended the input): a caller that parses every line needs no
// copy of each. Throws as ReadTextModeLines does.
// Example: for a file "a\r\nb" in UTF-8, SplitTextModeLines(ReadTextModeText(...)) gives
// "a", "b".
std::string ReadTextModeText(const std::filesystem::path& path, const TextEncoding& encoding);

// Called for a line whose bytes the code page cannot read, with the line's 0-based index
// and the error (its offset counted from the file's start).
using UndecodableLineFn = std::function<void(std::size_t lineIndex, const DecodeError& error)>;

// The same, reading on past undecodable lines: each is reported and given as an empty
// line, so that every later line keeps its index. A dictionary checker lists them all.
std::vector<std::string> ReadTextModeLines(const std::filesystem::path& path,
                                           const TextEncoding& encoding,
                                           const UndecodableLineFn& onUndecodableLine);

// Reads a whole file and decodes it to UTF-8 unchanged (line breaks kept). Throws as
// ReadTextModeLines does.
std::string ReadTextFile(const std::filesystem::path& path, const TextEncoding& encoding);

// How a text file was written, so that it can be written back the same way.
struct TextFileForm {
  CodePage codePage = CodePage::Utf8;  // the code page it was read in
  bool byteOrderMark = false;          // it began with a UTF-8 byte order mark
  // Which code each character with several codes was read from (CP932's duplicates), for
  // WriteTextFile to write them back as they were; codes.Mixed() lists characters the file
  // had in two codes, for a warning (MixedCodesWarning).
  SourceEncodingMemory codes;
};

// The same, telling in form the code page it read, whether a byte order mark was dropped and
// the codes of characters with several.
std::string ReadTextFile(const std::filesystem::path& path, const TextEncoding& encoding,
                         TextFileForm& form);

// ReadTextModeLines, telling in form the code page it read, whether a byte order mark was
// dropped and the codes of characters with several (for WriteTextFile with form.codes).
std::vector<std::string> ReadTextModeLines(const std::filesystem::path& path,
                                           const TextEncoding& encoding, TextFileForm& form);

// Encodes UTF-8 text in the code page and writes it with WriteFileReplacing. A character
// the code page cannot hold throws FileError naming it, and nothing is written.
void WriteTextFile(const std::filesystem::path& path, std::string_view utf8, CodePage codePage);

// The same, writing the characters that codes holds (the memory of the text's reading, see
// TextFileForm) with the codes they were read from when codePage is the one they were read in,
// so that a text opened and saved unchanged keeps its bytes.
// Example: ReadTextFile(path, encoding, form); ... WriteTextFile(path, text, form.codePage,
//          &form.codes);
void WriteTextFile(const std::filesystem::path& path, std::string_view utf8, CodePage codePage,
                   const SourceEncodingMemory* codes);

}  // namespace vornel::platform
