// The converter's dictionary reader on any bytes in each code page: the file's lines decoded
// one by one must be the whole file decoded and then split, and every pair line is loaded.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/engine/dictionary_loader.h"
#include "fuzz/fuzz_input.h"
#include "platform/file_error.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"

namespace {

using namespace vornel;

// The lines as read from the whole file decoded at once: cut at 0x1A, split at LF, a CR
// before an LF dropped. A byte order mark counts only at the very start.
std::vector<std::string> WholeFileLines(std::string_view bytes, platform::CodePage codePage) {
  const std::size_t end = bytes.find('\x1A');
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  const std::string text = platform::DecodeToUtf8(bytes, codePage);
  std::vector<std::string> lines;
  for (std::string_view line : platform::SplitTextModeLines(text)) lines.emplace_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const platform::TextEncoding encoding = fuzz::EncodingFromByte(input.Byte());
  const std::string_view bytes = input.Rest();
  const auto file = fuzz::FileHolding(bytes);

  std::vector<std::string> lines;
  try {
    lines = platform::ReadTextModeLines(file, encoding);
  } catch (const platform::FileError&) {
    // Not text of the code page: the whole file must fail to decode as well.
    std::string_view text = bytes.substr(0, bytes.find('\x1A'));
    try {
      platform::DecodeToUtf8(text, platform::ResolveDecoding(text, encoding));
    } catch (const platform::DecodeError&) {
      return 0;
    }
    fuzz::Fail("a line failed to decode, the whole file did not");
  }
  std::string_view text = bytes.substr(0, bytes.find('\x1A'));
  if (lines != WholeFileLines(bytes, platform::ResolveDecoding(text, encoding))) {
    fuzz::Fail("lines differ from the whole file decoded and split");
  }

  // One list for every input, as a window keeps one: a load overwrites it from the start,
  // and building 2 x 5000 empty entries each time would cost more than the reading.
  static converter::PairList pairs;
  converter::LoadDictionary(pairs, file, encoding);
  std::int32_t expected = 0;
  for (const std::string& line : lines) {
    const converter::DictionaryLine parsed = converter::ParseDictionaryLine(line);
    if (!parsed.isPair) continue;
    if (pairs.Keys[expected] != parsed.key || pairs.Values[expected] != parsed.value) {
      fuzz::Fail("a loaded pair differs from its line");
    }
    if (!platform::IsValidUtf8(parsed.key) || !platform::IsValidUtf8(parsed.value)) {
      fuzz::Fail("a pair is not valid UTF-8");
    }
    ++expected;
  }
  if (pairs.Count != expected) fuzz::Fail("pair count differs from the pair lines");
  return 0;
}
