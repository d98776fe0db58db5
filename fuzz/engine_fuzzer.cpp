// The replacement engine against the plain sequential loop, in UTF-8 and UTF-16, with tiny
// chunks so that matches cross chunk boundaries, and through the converter's three orders.
// Any difference is a finding.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter/engine/conversion_orders.h"
#include "fuzz/fuzz_input.h"
#include "platform/text_codec.h"
#include "replacement/apply_rules.h"

namespace {

using namespace vornel;

template <typename Char>
void PlainReplaceAll(std::basic_string<Char>& text, std::basic_string_view<Char> from,
                     std::basic_string_view<Char> to) {
  if (from.empty()) return;
  std::basic_string<Char> result;
  std::size_t done = 0;
  for (std::size_t at = text.find(from); at != std::basic_string<Char>::npos;
       at = text.find(from, done)) {
    result.append(text, done, at - done);
    result.append(to);
    done = at + from.size();
  }
  result.append(text, done);
  text = std::move(result);
}

template <typename Char>
void CheckEngine(const std::basic_string<Char>& text,
                 const std::vector<std::basic_string<Char>>& keys,
                 const std::vector<std::basic_string<Char>>& values, std::size_t chunkUnits) {
  std::basic_string<Char> expected = text;
  std::vector<replacement::Rule<Char>> rules;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    PlainReplaceAll<Char>(expected, keys[i], values[i]);
    rules.push_back({keys[i], values[i]});
  }
  std::basic_string<Char> actual = text;
  replacement::EngineOptions options;
  options.chunkUnits = chunkUnits;
  replacement::ApplyRules<Char>(actual, std::span<const replacement::Rule<Char>>(rules), nullptr,
                                options);
  if (actual != expected) fuzz::Fail("the engine differs from the plain loop");
  // With progress reports the rules go one after the other over chunks of the whole text.
  actual = text;
  const replacement::ProgressFn progress = [](std::size_t, std::size_t) { return true; };
  replacement::ApplyRules<Char>(actual, std::span<const replacement::Rule<Char>>(rules), &progress,
                                options);
  if (actual != expected) fuzz::Fail("the engine with progress differs from the plain loop");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::size_t chunkUnits = 1 + input.Byte() % 16;
  // Rules as "key\tvalue\n" lines up to an empty line; the rest is the text. A small
  // alphabet makes keys occur, overlap and chain.
  std::vector<std::string> keys;
  std::vector<std::string> values;
  for (std::string_view line = input.Until('\n'); !line.empty() && keys.size() < 64;
       line = input.Until('\n')) {
    const std::size_t tab = line.find('\t');
    keys.emplace_back(line.substr(0, tab));
    values.emplace_back(tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1));
  }
  const std::string text(input.Rest());
  const auto valid = [](const std::string& s) { return platform::IsValidUtf8(s); };
  bool allValid = valid(text);
  for (std::size_t i = 0; i < keys.size(); ++i)
    allValid = allValid && valid(keys[i]) && valid(values[i]);

  CheckEngine<char>(text, keys, values, chunkUnits);
  if (!allValid) return 0;
  std::vector<std::u16string> keys16;
  std::vector<std::u16string> values16;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    keys16.push_back(platform::Utf8ToUtf16(keys[i]));
    values16.push_back(platform::Utf8ToUtf16(values[i]));
  }
  CheckEngine<char16_t>(platform::Utf8ToUtf16(text), keys16, values16, chunkUnits);

  // The converter's orders, with whatever grouping and splitting they use, against the loop.
  converter::PairList pairs;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    pairs.Keys[i] = keys[i];
    pairs.Values[i] = values[i];
  }
  pairs.Count = static_cast<std::int32_t>(keys.size());
  std::string forward = text;
  std::string reverse = text;
  std::string selection = text;
  converter::ConvertForward(forward, pairs);
  converter::ConvertReverse(reverse, pairs);
  converter::ConvertSelectionText(selection, pairs);
  std::string expectedForward = text;
  std::string expectedReverse = text;
  std::string expectedSelection = text;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    PlainReplaceAll<char>(expectedForward, keys[i], values[i]);
    PlainReplaceAll<char>(expectedSelection, values[i], keys[i]);
    const std::size_t last = keys.size() - 1 - i;
    PlainReplaceAll<char>(expectedReverse, values[last], keys[last]);
  }
  if (forward != expectedForward) fuzz::Fail("forward conversion differs from the plain loop");
  if (reverse != expectedReverse) fuzz::Fail("reverse conversion differs from the plain loop");
  if (selection != expectedSelection) fuzz::Fail("selection order differs from the plain loop");
  return 0;
}
