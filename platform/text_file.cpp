#include "platform/text_file.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>

#include "common/memory_prefault.h"
#include "platform/file_byte_reader.h"
#include "platform/file_error.h"
#include "platform/text_codec.h"

namespace vornel::platform {
namespace {

constexpr char kEndOfFile = '\x1A';

// Off for the windows, which read on their user-interface thread; vornel turns it on.
std::atomic<bool> specialFilesReadable{false};

// True when the bytes, in the code page chosen for them, are the text already (valid UTF-8),
// to be handed over instead of copied. With the fallback, choosing UTF-8 means the bytes were
// just found valid, so they are checked only once.
bool IsTextAlready(std::string_view bytes, const TextEncoding& encoding, CodePage codePage) {
  return codePage == CodePage::Utf8 && (encoding.fallbackToCp932 || IsValidUtf8(bytes));
}

void DropByteOrderMark(std::string& utf8) {
  if (std::string_view(utf8).starts_with(kUtf8ByteOrderMark)) {
    utf8.erase(0, kUtf8ByteOrderMark.size());
  }
}

std::string DecodeFile(const std::filesystem::path& path, std::string_view bytes,
                       const TextEncoding& encoding, SourceEncodingMemory* codes) {
  try {
    return DecodeText(bytes, encoding, codes);
  } catch (const DecodeError& error) {
    throw FileError(path, DecodeErrorReason(error));
  }
}

// Decodes the text with every undecodable line reported and left empty (its line break
// kept, so that later lines keep their index).
std::string DecodeReadingOn(std::string_view text, CodePage codePage,
                            const UndecodableLineFn& onUndecodableLine) {
  std::string readable;
  readable.reserve(text.size());
  std::size_t index = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = text.find('\n', start);
    next = next == std::string_view::npos ? text.size() : next + 1;
    const std::string_view line = text.substr(start, next - start);
    try {
      DecodeToUtf8(line, codePage);
      readable += line;
    } catch (const DecodeError& error) {
      onUndecodableLine(index, DecodeError(codePage, start + error.byteOffset()));
      if (line.ends_with('\n')) readable += '\n';
    }
    ++index;
    start = next;
  }
  return DecodeToUtf8(readable, codePage);
}

// The file's text up to 0x1A, decoded whole, so that a byte order mark is dropped at the
// file's start only and an offset counts from the file's start; CR, LF and 0x1A are never
// part of a multi-byte character in any of the code pages, so splitting after decoding
// splits the same lines.
// form, when given, receives how the file was written.
std::string DecodeTextModeFile(const std::filesystem::path& path, const TextEncoding& encoding,
                               const UndecodableLineFn& onUndecodableLine,
                               TextFileForm* form = nullptr) {
  std::string bytes = ReadFileBytes(path);
  const std::size_t end = bytes.find(kEndOfFile);
  if (end != std::string::npos) bytes.resize(end);
  const CodePage codePage = ResolveDecoding(bytes, encoding);
  if (form != nullptr) {
    form->codePage = codePage;
    form->byteOrderMark =
        codePage == CodePage::Utf8 && std::string_view(bytes).starts_with(kUtf8ByteOrderMark);
    form->codes.Clear();
  }
  if (IsTextAlready(bytes, encoding, codePage)) {
    DropByteOrderMark(bytes);
    return bytes;
  }
  const std::string_view text = bytes;
  try {
    return DecodeText(text, encoding, form != nullptr ? &form->codes : nullptr);
  } catch (const DecodeError& error) {
    if (!onUndecodableLine) throw FileError(path, DecodeErrorReason(error));
    return DecodeReadingOn(text, ResolveDecoding(text, encoding), onUndecodableLine);
  }
}

}  // namespace

void AllowReadingSpecialFiles(bool allowed) {
  specialFilesReadable.store(allowed);
}

bool SpecialFilesReadable() {
  return specialFilesReadable.load();
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  FileByteReader reader(path);
  std::string bytes;
  if (const std::optional<std::size_t> size = reader.SizeHint(); size && *size > 0) {
    // A regular file is read straight into a string of its size, with room for one byte
    // more to find its end: one copy, and no buffer that grows. The size is only a hint: a
    // file that shrinks or grows meanwhile is still read to its end.
    bytes.reserve(*size + 1);
    PrefaultForWriting(bytes.data(), bytes.capacity());
    if (reader.ReadInto(bytes, *size) < *size || reader.ReadInto(bytes, 1) == 0) return bytes;
  }
  while (reader.ReadInto(bytes, std::size_t{1} << 16) != 0) {
  }
  return bytes;
}

std::vector<std::string_view> SplitTextModeLines(std::string_view bytes) {
  const std::size_t end = bytes.find(kEndOfFile);
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lineFeed = bytes.find('\n', start);
    if (lineFeed == std::string_view::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    std::size_t lineEnd = lineFeed;
    if (lineEnd > start && bytes[lineEnd - 1] == '\r') --lineEnd;
    lines.push_back(bytes.substr(start, lineEnd - start));
    start = lineFeed + 1;
  }
  return lines;
}

std::vector<std::string> ReadTextModeLines(const std::filesystem::path& path,
                                           const TextEncoding& encoding) {
  return ReadTextModeLines(path, encoding, nullptr);
}

std::string ReadTextModeText(const std::filesystem::path& path, const TextEncoding& encoding) {
  return DecodeTextModeFile(path, encoding, nullptr);
}

std::vector<std::string> ReadTextModeLines(const std::filesystem::path& path,
                                           const TextEncoding& encoding, TextFileForm& form) {
  const std::string decoded = DecodeTextModeFile(path, encoding, nullptr, &form);
  const std::vector<std::string_view> views = SplitTextModeLines(decoded);
  return std::vector<std::string>(views.begin(), views.end());
}

std::vector<std::string> ReadTextModeLines(const std::filesystem::path& path,
                                           const TextEncoding& encoding,
                                           const UndecodableLineFn& onUndecodableLine) {
  const std::string decoded = DecodeTextModeFile(path, encoding, onUndecodableLine);
  const std::vector<std::string_view> views = SplitTextModeLines(decoded);
  std::vector<std::string> lines;
  lines.reserve(views.size());
  for (std::string_view line : views) lines.emplace_back(line);
  return lines;
}

std::string ReadTextFile(const std::filesystem::path& path, const TextEncoding& encoding) {
  TextFileForm ignored;
  return ReadTextFile(path, encoding, ignored);
}

std::string ReadTextFile(const std::filesystem::path& path, const TextEncoding& encoding,
                         TextFileForm& form) {
  std::string bytes = ReadFileBytes(path);
  const CodePage codePage = ResolveDecoding(bytes, encoding);
  form.codePage = codePage;
  form.byteOrderMark =
      codePage == CodePage::Utf8 && std::string_view(bytes).starts_with(kUtf8ByteOrderMark);
  form.codes.Clear();
  if (!IsTextAlready(bytes, encoding, codePage)) {
    return DecodeFile(path, bytes, encoding, &form.codes);
  }
  DropByteOrderMark(bytes);
  return bytes;
}

void WriteTextFile(const std::filesystem::path& path, std::string_view utf8, CodePage codePage) {
  WriteTextFile(path, utf8, codePage, nullptr);
}

void WriteTextFile(const std::filesystem::path& path, std::string_view utf8, CodePage codePage,
                   const SourceEncodingMemory* codes) {
  std::string bytes;
  try {
    bytes = EncodeFromUtf8(utf8, codePage, codes);
  } catch (const EncodeError& error) {
    throw FileError(path, EncodeErrorReason(error));
  }
  WriteFileReplacing(path, bytes);
}

}  // namespace vornel::platform
