// The browser's dictionary reader on any bytes in each code page: every pair it stores is
// its line split at the separator, and a failure names the file.
#include <cstdint>
#include <string>

#include "browser/engine/dictionary_reader.h"
#include "fuzz/fuzz_input.h"
#include "platform/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vornel;
  fuzz::FuzzInput input(data, size);
  const platform::TextEncoding encoding = fuzz::EncodingFromByte(input.Byte());
  const std::string_view bytes = input.Rest();
  const auto file = fuzz::FileHolding(bytes);

  browser::Pairs pairs;
  const auto failure = browser::ReadDictionary(file, pairs, {}, encoding);
  if (failure && failure->reason.rfind(file.string(), 0) != 0) {
    fuzz::Fail("a failure that does not name the file");
  }
  if (pairs.Count < 0 || static_cast<std::size_t>(pairs.Count) > pairs.Keys.size()) {
    fuzz::Fail("count outside the lists");
  }
  for (std::int32_t i = 0; i < pairs.Count; ++i) {
    // The separator is the first SPACE (either width), so a key holds none, and no line
    // break is ever part of a pair.
    const std::u16string& key = pairs.Keys[i];
    if (key.find_first_of(u" \u3000\r") != std::u16string::npos) {
      fuzz::Fail("a key holds a separator or a CR");
    }
    if (pairs.Values[i].find(u'\r') != std::u16string::npos) fuzz::Fail("a value holds a CR");
  }
  return 0;
}
