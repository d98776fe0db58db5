// The replacement engine against the plain sequential loop, in UTF-8 and UTF-16: every
// strategy forced in turn, with replacement counts, tiny chunks, line blocks, parts and
// pieces so that matches meet every border, keys repeated into hundreds, two rule lists
// applied one after the other as a chain of dictionaries is, and the converter's three
// orders. Any difference is a finding.
#include <algorithm>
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
std::size_t PlainReplaceAll(std::basic_string<Char>& text, std::basic_string_view<Char> from,
                            std::basic_string_view<Char> to) {
  if (from.empty()) return 0;
  std::basic_string<Char> result;
  std::size_t done = 0;
  std::size_t count = 0;
  for (std::size_t at = text.find(from); at != std::basic_string<Char>::npos;
       at = text.find(from, done)) {
    result.append(text, done, at - done);
    result.append(to);
    done = at + from.size();
    ++count;
  }
  result.append(text, done);
  text = std::move(result);
  return count;
}

constexpr std::size_t kMostUnits = std::size_t{1} << 16;

// How a run of the engine is sized: tiny chunks, blocks and parts so that matches meet every
// kind of border, and pieces cut after line feeds as the batch conversion cuts an input.
struct Sizes {
  std::size_t chunkUnits = 0;
  std::size_t lineBlockUnits = 0;
  std::size_t splitAboveUnits = 0;
  std::size_t workers = 0;
  std::size_t pieceUnits = 0;
};

constexpr replacement::Strategy kStrategies[] = {
    replacement::Strategy::Automatic,  replacement::Strategy::CharacterMap,
    replacement::Strategy::OnePass,    replacement::Strategy::PlainLoop,
    replacement::Strategy::LineBlocks, replacement::Strategy::Chunks};

// Every strategy, forced in turn, against the plain loop, counts included; then the automatic
// plan on the text in pieces (when no key holds a line feed) and with progress reports.
template <typename Char>
void CheckEngine(const std::basic_string<Char>& text,
                 const std::vector<std::basic_string<Char>>& keys,
                 const std::vector<std::basic_string<Char>>& values, const Sizes& sizes) {
  std::basic_string<Char> expected = text;
  std::vector<std::size_t> expectedCounts;
  std::vector<replacement::Rule<Char>> rules;
  bool keyHoldsLineFeed = false;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Repeated rules whose values grow the text double it again and again: such an input
    // says nothing more than its first megabytes.
    if (expected.size() > kMostUnits) return;
    expectedCounts.push_back(PlainReplaceAll<Char>(expected, keys[i], values[i]));
    rules.push_back({keys[i], values[i]});
    keyHoldsLineFeed =
        keyHoldsLineFeed || keys[i].find(Char('\n')) != std::basic_string<Char>::npos;
  }
  for (const replacement::Strategy strategy : kStrategies) {
    replacement::EngineOptions options;
    options.strategy = strategy;
    options.chunkUnits = sizes.chunkUnits;
    options.lineBlockUnits = sizes.lineBlockUnits;
    options.splitAboveUnits = sizes.splitAboveUnits;
    options.workers = sizes.workers;
    const replacement::PreparedRules<Char> prepared(rules, options);
    std::basic_string<Char> actual = text;
    replacement::ApplyRules<Char>(actual, prepared, nullptr, options);
    if (actual != expected) fuzz::Fail("a strategy differs from the plain loop");
    std::vector<std::size_t> counts;
    options.replacementCounts = &counts;
    actual = text;
    replacement::ApplyRules<Char>(actual, prepared, nullptr, options);
    if (actual != expected) fuzz::Fail("a strategy counting differs from the plain loop");
    if (counts != expectedCounts) fuzz::Fail("a strategy's counts differ from the plain loop's");
    options.replacementCounts = nullptr;
    // Pieces and progress reports once, with the plan the batch conversion and the windows
    // use: every strategy in pieces would cost each input hundreds of preparations.
    if (strategy != replacement::Strategy::Automatic) continue;
    if (!keyHoldsLineFeed) {
      // Pieces of about pieceUnits, each ending after a line feed, converted on their own.
      std::basic_string<Char> joined;
      for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.size(), start + sizes.pieceUnits);
        const std::size_t lineFeed = text.rfind(Char('\n'), end - 1);
        end = lineFeed != std::basic_string<Char>::npos && lineFeed >= start ? lineFeed + 1
                                                                             : text.size();
        std::basic_string<Char> piece = text.substr(start, end - start);
        replacement::ApplyRules<Char>(piece, prepared, nullptr, options);
        joined += piece;
        start = end;
      }
      if (joined != expected) fuzz::Fail("a strategy in pieces differs from the plain loop");
    }
    // With progress reports the rules go one after the other on one thread.
    actual = text;
    const replacement::ProgressFn progress = [](std::size_t, std::size_t) { return true; };
    replacement::ApplyRules<Char>(actual, prepared, &progress, options);
    if (actual != expected) fuzz::Fail("a strategy with progress differs from the plain loop");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  Sizes sizes;
  const std::uint8_t first = input.Byte();
  const std::uint8_t second = input.Byte();
  sizes.chunkUnits = 1 + first % 16;
  sizes.lineBlockUnits = 1 + first / 16;
  // Parts on threads cost a thread start each: every fourth input only.
  sizes.splitAboveUnits = second % 4 == 0 ? 1 + second % 32 : SIZE_MAX;
  sizes.workers = 2 + (second >> 5) % 3;
  sizes.pieceUnits = 1 + (second >> 3) % 64;
  // Rules as "key\tvalue\n" lines up to an empty line; the rest is the text. A small
  // alphabet makes keys occur, overlap and chain. The list is then repeated as the last
  // byte of the first line says (cycles of repeated entries, hundreds of keys).
  std::vector<std::string> keys;
  std::vector<std::string> values;
  for (std::string_view line = input.Until('\n'); !line.empty() && keys.size() < 256;
       line = input.Until('\n')) {
    const std::size_t tab = line.find('\t');
    keys.emplace_back(line.substr(0, tab));
    values.emplace_back(tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1));
  }
  const std::size_t listed = keys.size();
  const std::size_t repeats = listed == 0 ? 0 : static_cast<unsigned char>(second) % 4 * 2;
  for (std::size_t r = 0; r < repeats && keys.size() + listed <= 600; ++r) {
    for (std::size_t i = 0; i < listed; ++i) {
      keys.push_back(keys[i]);
      values.push_back(values[i]);
    }
  }
  const std::string text(input.Rest());
  const auto valid = [](const std::string& s) { return platform::IsValidUtf8(s); };
  bool allValid = valid(text);
  for (std::size_t i = 0; i < keys.size(); ++i)
    allValid = allValid && valid(keys[i]) && valid(values[i]);

  CheckEngine<char>(text, keys, values, sizes);
  // A chain: the first half of the rules as one dictionary, the second as another, each
  // prepared on its own with a strategy of its own, gives the whole list's result.
  {
    std::string expected = text;
    std::vector<replacement::Rule<char>> rules;
    bool tooLarge = false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      tooLarge = tooLarge || expected.size() > kMostUnits;
      if (!tooLarge) PlainReplaceAll<char>(expected, keys[i], values[i]);
      rules.push_back({keys[i], values[i]});
    }
    if (tooLarge) return 0;
    const std::span<const replacement::Rule<char>> all(rules);
    const std::size_t half = rules.size() / 2;
    std::string chained = text;
    for (const auto& [part, strategy] : {std::pair{all.first(half), kStrategies[first % 6]},
                                         std::pair{all.subspan(half), kStrategies[second % 6]}}) {
      replacement::EngineOptions options;
      options.strategy = strategy;
      options.splitAboveUnits = sizes.splitAboveUnits;
      options.workers = sizes.workers;
      replacement::ApplyRules<char>(chained, replacement::PreparedRules<char>(part, options),
                                    nullptr, options);
    }
    if (chained != expected) fuzz::Fail("a chain of two rule lists differs from the plain loop");
  }
  if (!allValid) return 0;
  std::vector<std::u16string> keys16;
  std::vector<std::u16string> values16;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    keys16.push_back(platform::Utf8ToUtf16(keys[i]));
    values16.push_back(platform::Utf8ToUtf16(values[i]));
  }
  CheckEngine<char16_t>(platform::Utf8ToUtf16(text), keys16, values16, sizes);

  // The converter's orders, with whatever grouping and splitting they use, against the loop,
  // for the rules as listed.
  converter::PairList pairs;
  for (std::size_t i = 0; i < listed; ++i) {
    pairs.Keys[i] = keys[i];
    pairs.Values[i] = values[i];
  }
  pairs.Count = static_cast<std::int32_t>(listed);
  std::string forward = text;
  std::string reverse = text;
  std::string selection = text;
  converter::ConvertForward(forward, pairs);
  converter::ConvertReverse(reverse, pairs);
  converter::ConvertSelectionText(selection, pairs);
  std::string expectedForward = text;
  std::string expectedReverse = text;
  std::string expectedSelection = text;
  for (std::size_t i = 0; i < listed; ++i) {
    PlainReplaceAll<char>(expectedForward, keys[i], values[i]);
    PlainReplaceAll<char>(expectedSelection, values[i], keys[i]);
    const std::size_t last = listed - 1 - i;
    PlainReplaceAll<char>(expectedReverse, values[last], keys[last]);
  }
  if (forward != expectedForward) fuzz::Fail("forward conversion differs from the plain loop");
  if (reverse != expectedReverse) fuzz::Fail("reverse conversion differs from the plain loop");
  if (selection != expectedSelection) fuzz::Fail("selection order differs from the plain loop");
  return 0;
}
